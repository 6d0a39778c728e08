#pragma once
// The sample area beside a file source's path: the chosen image scaled into the area, or the
// chosen page of a PDF source, drawn once at the opacity of the moment it was chosen. White when
// the file cannot be shown.
#include <QImage>
#include <QString>
#include <QWidget>

class CDesignSourceSample : public QWidget {
    Q_OBJECT
public:
    explicit CDesignSourceSample(QWidget* parent = nullptr);

    void ShowImage(const QString& path);
    // page zero-based; alpha 0 … 255.
    void ShowPdfPage(const QString& path, int page, int alpha);
    void Clear();

    // What the area shows (null when white), at the area's size.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;  // an image source, scaled when painted
    QImage m_page;   // a PDF page, rendered at the area's size
};
