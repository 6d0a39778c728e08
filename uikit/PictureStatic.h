#pragma once
// A static that shows a picture file stretched over its whole area.
#include <QImage>
#include <QWidget>

class CPictureStatic : public QWidget {
    Q_OBJECT
public:
    explicit CPictureStatic(QWidget* parent = nullptr);

    // Loads the picture when none is loaded yet; a second call while one is loaded does nothing.
    // A file that cannot be read leaves the static empty.
    void LoadPicture(const QString& path);
    bool HasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
