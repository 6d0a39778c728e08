#pragma once
// The running program with the signature tool at hand: its pages, the signatures on page 0, and
// real mouse input on the page view (moves, clicks, drags).
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include "engine/EngineTypes.h"
#include "tests/security/SecurityTestSupport.h"

class CPlaceSignTool;
class COrvEdt_NavPageThumbnView;
class IPage;
class IPD_PageObject;
class QWidget;

namespace security_test {

class CSignatureProgram : public CSecurityProgram {
protected:
    CPlaceSignTool* Tool() const;
    IPage* Page0() const;
    QWidget* Viewport() const;
    // The view point of a page point of page 0.
    QPoint At(float x, float y) const;
    // The signatures on page 0, in painting order.
    QList<IPD_PageObject*> Signatures() const;
    static FloatRect Bounds(IPD_PageObject* object);
    // The object's rectangle in view pixels.
    QRect ViewRectOf(IPD_PageObject* object) const;

    void Move(QPoint point, bool leftDown, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void ClickAt(QPoint point);
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Stores the picture as the newest signature; its path.
    static QString StoreSignature(const QImage& picture);
    // Makes the "PlaceSign" tool current with the Protect tab's button.
    void ChooseSignTool();
    // Arms the tool with the newest stored signature by its slot in the signature pane.
    void ArmWithNewest();
    // The thumbnail strip of the active tab's navigation panel, shown with its strip button
    // when another pane is up; null when there is none.
    COrvEdt_NavPageThumbnView* ShowThumbnails();
};

}  // namespace security_test
