#pragma once
// The cloud page's upload area: a dashed, rounded field with the cloud picture, "上传文件" and its
// hint. A click (press and release inside it) or Enter/Space while it has the focus asks to upload.
#include <QImage>
#include <QWidget>

class CCloudUploadArea : public QWidget {
    Q_OBJECT
public:
    explicit CCloudUploadArea(QWidget* parent);

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_picture;
    bool m_hot = false;
    bool m_pressed = false;
};
