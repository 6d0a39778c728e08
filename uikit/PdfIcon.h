#pragma once
// Every picture of the interface is a small PDF file with one page per visual state:
// page 0 normal, 1 hover, 2 pressed, 3 the consumer's fourth state (checked or disabled).
// A page is rendered through the engine at exactly the pixel size the control paints, on a
// white ground, and the control keeps the resulting image and only copies it when painting
// (QPainter::drawImage at the wanted top-left corner). A null QImage means "no picture": a file
// that is missing, damaged, not a PDF or protected by a password, or a page beyond the last.
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

class QPainter;
class QRect;

// Renders the first four pages into the four results: page 0 → first, 1 → second, 2 → third,
// 3 → fourth. A file of exactly two pages has no hover picture: its page 1 goes to the third
// result and the second is set to none. Results that no page fills keep what the caller put
// there; when the file does not load, all four stay untouched. Any result may be null.
void RenderPdfStateIcons(const QString& path, int width, int height, QImage* first, QImage* second, QImage* third,
                         QImage* fourth);

// One page of the file as an opaque width × height image, or a null image.
QImage LoadPdfIconBitmap(const QString& path, int pageIndex, int width, int height);

// Page 0 of the file (LoadPdfIconBitmap with page 0).
QImage LoadPdfIcon(const QString& path, int width, int height);

// The pages 0 .. maxPages − 1 that exist (fewer when the file is shorter), each width × height,
// opening the file once; no value when the file does not load. The state-icon loaders of the
// element kit and of the button families build on this and apply their own slot rules.
std::optional<QList<QImage>> LoadPdfIconPages(const QString& path, int width, int height, int maxPages);

// Renders the page with every image object of the page turned by angleDegrees (positive turns
// counter-clockwise; paths and text stay) and paints it straight away: centred in rect where the
// picture is smaller than rect in that direction, otherwise from rect's left (or top) edge.
// Nothing is kept; busy spinners call this on every animation step.
void DrawRotatedPdfIcon(QPainter& painter, const QRect& rect, const QString& path, int pageIndex, float angleDegrees,
                        int width, int height);

// Where DrawRotatedPdfIcon puts the top-left corner of a width × height picture in rect.
struct IconPlacement {
    int x = 0;
    int y = 0;
};
IconPlacement PlaceIconInRect(const QRect& rect, int width, int height);
