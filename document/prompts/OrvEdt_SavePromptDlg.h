#pragma once
// Asks, when the tab of a modified document is closed, whether to save it first. Drawn by the
// program: flat light grey face, rounded outline, its own close box, the save icon and coloured
// buttons, over a mask that dims the owning window while the question is open.
#include <QDialog>
#include <QImage>
#include <QPointer>

#include "uikit/MaskWnd.h"
class CSkinButton;
class QLabel;

class COrvEdt_SavePromptDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { Save = 1, Cancel = 2, DontSave = 7 };

    COrvEdt_SavePromptDlg(const QString& documentTitle, QWidget* parent);
    ~COrvEdt_SavePromptDlg() override;

    // 1 save, 7 do not save, 2 cancel (also the close box and Esc).
    int DoModal();

    // The question for the title (the title is an argument, never part of the format).
    static QString QuestionText(const QString& documentTitle);
    // The close box of a window of that size: 32 × 32, 52 to 20 pixels from the right, 12 down.
    static QRect CloseBoxRect(const QSize& clientSize);

    QLabel* QuestionLabel() const { return m_question; }
    CSkinButton* SaveButton() const { return m_save; }
    CSkinButton* DontSaveButton() const { return m_dontSave; }
    CSkinButton* CancelButton() const { return m_cancel; }
    CMaskWnd* Mask() const { return m_mask; }

public Q_SLOTS:
    void reject() override { done(Cancel); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CSkinButton* MakeButton(const QString& text, const QRect& area, bool primary, int result);

    QString m_title;
    QLabel* m_question = nullptr;
    CSkinButton* m_save = nullptr;
    CSkinButton* m_dontSave = nullptr;
    CSkinButton* m_cancel = nullptr;
    QImage m_icon;
    QRect m_iconRect;
    QPointer<CMaskWnd> m_mask;
    bool m_closePressed = false;
    bool m_closeHover = false;
};
