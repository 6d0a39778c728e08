#pragma once
// The small modal boxes around the protection commands: "change the security of a document
// opened with a password?", "the settings apply when you save: save now or later?" and "remove
// the security?". They only ask; the commands decide what follows.
#include <QDialog>
#include <QImage>
#include <QPointer>

class CMaskWnd;
class CSkinButton;
class QLabel;

class CSecurityQuestionDlg : public QDialog {
    Q_OBJECT
public:
    enum Kind { ChangeSecurity, SaveHint, RemoveSecurity };
    enum Result { IDOK = 1, IDCANCEL = 2 };

    // owner is dimmed while the box is open; null for none.
    CSecurityQuestionDlg(Kind kind, QWidget* owner);
    ~CSecurityQuestionDlg() override;

    // The save hint's first line instead of its own text (before DoModal).
    void SetMessage(const QString& message) { m_message = message; }
    int DoModal();

    CSkinButton* ConfirmButton() const { return m_confirm; }
    CSkinButton* CancelButton() const { return m_cancel; }
    QLabel* FirstLine() const { return m_firstLine; }
    // The close button's rectangle; empty for the box without one.
    QRect CloseRect() const { return m_closeRect; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Build();
    // Places the texts at the height they need and the buttons under them, as wide as their
    // captions; the window grows to hold them.
    void LayOut(bool secondLineOnly);

    Kind m_kind;
    QString m_message;
    CSkinButton* m_confirm = nullptr;
    CSkinButton* m_cancel = nullptr;
    QLabel* m_firstLine = nullptr;
    QLabel* m_secondLine = nullptr;
    QImage m_icon;
    QRect m_closeRect;
    bool m_closePressed = false;
    bool m_closeHover = false;
    QPointer<CMaskWnd> m_mask;
};
