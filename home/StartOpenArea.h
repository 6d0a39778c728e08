#pragma once
// The start page's open area: "打开文件" with the hint to drop files here. A click (press and
// release inside it), Enter or Space runs File Open; dropped files are opened.
#include <QImage>
#include <QStringList>
#include <QWidget>

class CStartOpenArea : public QWidget {
    Q_OBJECT
public:
    explicit CStartOpenArea(QWidget* parent);

Q_SIGNALS:
    void Clicked();
    void FilesDropped(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QImage m_icon;
    bool m_hot = false;
    bool m_pressed = false;
};
