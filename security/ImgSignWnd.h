#pragma once
// CImgSignWnd: the canvas of the new-signature dialog that shows the picture file the user chose
// as a signature, centred with its proportions kept and never enlarged, inside a 1-pixel grey
// frame. The picture is kept at its own size.
#include <QImage>
#include <QString>
#include <QWidget>

class CImgSignWnd : public QWidget {
public:
    explicit CImgSignWnd(QWidget* parent = nullptr);

    // Reads the file (what Qt's image readers know: BMP, GIF, JPEG, PNG, TIFF …). False, with
    // an empty canvas, when it does not read.
    bool SetImage(const QString& path);
    const QImage& Picture() const { return m_picture; }
    void Clear();

    // Where a picture of size is drawn inside the inner rectangle: scaled down to fit (never up),
    // centred.
    static QRect PlacePicture(const QRect& inner, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
