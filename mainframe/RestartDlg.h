#pragma once
// CRestartDlg: tells the user that the interface language changed and offers to restart now
// (IDOK) or later (IDCANCEL, also the drawn close cross). No caption; a light face with an icon,
// the message and two buttons.
#include <QDialog>
#include <QImage>

class CSkinButton;
class QLabel;

class CRestartDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { IDOK = 1, IDCANCEL = 2 };

    explicit CRestartDlg(QWidget* parent = nullptr);
    int DoModal();

    // The close cross: d = 32 × scale pixels square, 20 × scale from the right edge and 12 × scale
    // below the top (each length rounded as length × scale + 0.5).
    static QRect CloseRect(const QSize& client, float scale);
    CSkinButton* RestartNowButton() const { return m_now; }
    CSkinButton* RestartLaterButton() const { return m_later; }
    QLabel* Message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRect Close() const;
    // Sizes the message, the buttons and the dialog to their texts, never below the template.
    void LayOut();

    CSkinButton* m_now = nullptr;
    CSkinButton* m_later = nullptr;
    QLabel* m_message = nullptr;
    QImage m_icon;
    QRect m_iconRect;
    bool m_closePressed = false;
    bool m_closeHot = false;
};
