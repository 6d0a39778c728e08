#pragma once
// A wide, dashed, rounded field of the start page with a picture, a bold title and a hint: the
// open area of the recent panel ("打开文件", files dropped on it open) and the upload area of the
// cloud page ("上传文件"). A click (press and release inside it), Enter or Space while it has the
// focus reports Clicked.
#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

class CStartActionArea : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString picture;  // skin path of the 64 × 64 picture
        unsigned titleId = 0;
        unsigned hintId = 0;
        QColor ground;    // around the field
        int height = 106;
        bool acceptsDrops = false;
    };
    CStartActionArea(const Look& look, QWidget* parent);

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
    Look m_look;
    QImage m_picture;
    bool m_hot = false;
    bool m_pressed = false;
};
