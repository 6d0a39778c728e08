#pragma once
// CAboutDlg: the About box. A caption-less dialog with rounded corners: a banner picture, the
// product name, the program version and the rights notice, closed by its own drawn close button.
// While it is open the main window is covered by a dimming mask.
#include <QDialog>
#include <QImage>
#include <QPointer>

class CMaskWnd;
class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(const QString& version, QWidget* mainWindow);
    ~CAboutDlg() override;

    // The notice with its year brought up to date: the four characters at the first "202" that
    // is not at the start are the year; when the current year is later, every occurrence of that
    // year is replaced by it.
    static QString NoticeForYear(const QString& notice, int currentYear);
    static QRect CloseRect(const QSize& client);

    QLabel* VersionLabel() const { return m_version; }
    QLabel* NoticeLabel() const { return m_notice; }
    bool IsCloseHot() const { return m_closeHot; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_name = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_notice = nullptr;
    QRect m_bannerArea;
    QImage m_banner;
    bool m_bannerLoaded = false;
    bool m_closeHot = false;
    QPointer<CMaskWnd> m_mask;
};
