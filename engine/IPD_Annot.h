#pragma once
// One annotation of a page. Colours are COLORREF values 0x00BBGGRR; rectangles and points are in
// page space (points, y growing upwards); strings are UTF-8.
#include <cstdint>

#include "engine/EngineTypes.h"
#include "engine/IPD_RenderContext.h"
#include "engine/IPD_Viewer.h"  // PD_Destination

class IPD_Device;
class IPD_Matrix;
class IPD_Page;

// Annotation kinds as GetSubtype numbers them.
enum PD_AnnotKind : int {
    PD_ANNOT_UNKNOWN = 0,
    PD_ANNOT_TEXT = 1,  // sticky note
    PD_ANNOT_LINK = 2,
    PD_ANNOT_FREE_TEXT = 3,
    PD_ANNOT_LINE = 4,
    PD_ANNOT_SQUARE = 5,
    PD_ANNOT_CIRCLE = 6,
    PD_ANNOT_POLYGON = 7,
    PD_ANNOT_POLYLINE = 8,
    PD_ANNOT_INK = 9,
    PD_ANNOT_HIGHLIGHT = 10,
    PD_ANNOT_UNDERLINE = 11,
    PD_ANNOT_SQUIGGLY = 12,
    PD_ANNOT_STRIKE_OUT = 13,
    PD_ANNOT_CARET = 14,
    PD_ANNOT_STAMP = 15,
    PD_ANNOT_POPUP = 16,
    PD_ANNOT_FILE_ATTACHMENT = 17,
    PD_ANNOT_SOUND = 18,
    PD_ANNOT_MOVIE = 19,
    PD_ANNOT_WIDGET = 20,
    PD_ANNOT_SCREEN = 21,
    PD_ANNOT_TRAP_NET = 22,
    PD_ANNOT_PRINTER_MARK = 23,
    PD_ANNOT_WATERMARK = 24,
    PD_ANNOT_3D = 25,
};

// GetId of a line that ends in an arrow.
constexpr int PD_ANNOT_ID_ARROW = 1;

// Annotation flags of ISO 32000 (the /F entry).
enum PD_AnnotFlags : int {
    PD_ANNOT_FLAG_INVISIBLE = 1,
    PD_ANNOT_FLAG_HIDDEN = 2,
    PD_ANNOT_FLAG_PRINT = 4,
    PD_ANNOT_FLAG_NO_ZOOM = 8,
    PD_ANNOT_FLAG_NO_ROTATE = 16,
};

// Border styles (the /BS /S entry).
enum PD_BorderStyle : int {
    PD_BORDER_SOLID = 0,
    PD_BORDER_DASHED = 1,
    PD_BORDER_BEVELED = 2,
    PD_BORDER_INSET = 3,
    PD_BORDER_UNDERLINE = 4,
};

// Link highlight modes (the /H entry).
enum PD_HighlightMode : int {
    PD_HIGHLIGHT_NONE = 0,
    PD_HIGHLIGHT_INVERT = 1,
    PD_HIGHLIGHT_OUTLINE = 2,
    PD_HIGHLIGHT_PUSH = 3,
};

// Owned by the page's annotation list (IPD_AnnotList); valid while the list lives, also after the
// annotation was removed or detached (its operations then answer PD_ERROR or empty values).
// Setters return 0 on success, PD_ERROR when the annotation is gone or does not have that
// property. The appearance follows property changes only after UpdateAppearance.
class IPD_Annot {
public:
    // The kind, numbered as PD_AnnotKind.
    virtual int GetSubtype() = 0;
    // The kind, except PD_ANNOT_ID_ARROW for a line with an arrow at either end.
    virtual int GetId() = 0;
    // The annotation's identity while the document is open: its object's number. Unchanged when
    // it is moved, detached and inserted again, and across saves.
    virtual int GetHandle() = 0;

    virtual FloatRect GetRect() = 0;
    virtual int SetRect(const FloatRect& rect) = 0;

    // Moves the annotation and all its points; its appearance moves with its rectangle.
    virtual int MoveBy(float dx, float dy) = 0;
    // Fits the annotation into rect: every point is mapped from the old rectangle to the new one.
    virtual int Resize(const FloatRect& rect) = 0;

    // Points by kind: quad points (four per quad: upper left, upper right, lower left, lower
    // right) for highlight, underline, squiggly and strike-out; vertices for polygon and
    // polyline; the stroke points of an ink annotation (one stroke); the two end points of a
    // line; the two opposite corners of the rectangle for every other kind. The rectangle
    // follows the points. reserved must be 0.
    virtual int SetPoints(const PointF* points, int count, int reserved) = 0;
    virtual int CountPoints() = 0;
    // Fills out with the first count points; returns how many were written.
    virtual int GetPoints(PointF* out, int count) = 0;
    // The start of the first and the end of the last quad of a text markup (the middle of their
    // left and right edges): non-zero when written.
    virtual int GetMarkupEnds(PointF* first, PointF* last) = 0;

    // Non-zero when the page point lies on the annotation (near the stroke for lines, polylines
    // and ink; within a quad for text markups; within the rectangle otherwise). Hidden ones miss.
    virtual int HitTest(float x, float y) = 0;

    // Colours: GetColor and GetInteriorColor answer 1 and write *out when the annotation has
    // that colour, else 0 and leave *out alone.
    virtual int GetColor(int* out) = 0;
    virtual int SetColor(int colorref) = 0;
    virtual int GetInteriorColor(int* out) = 0;
    // A negative value removes the interior colour.
    virtual int SetInteriorColor(int colorref) = 0;

    virtual float GetOpacity() = 0;
    virtual int SetOpacity(float opacity) = 0;
    virtual int GetBorderWidth() = 0;
    virtual int SetBorderWidth(int width) = 0;
    virtual int SetBorderStyle(int style) = 0;
    virtual int GetFlags() = 0;
    virtual int SetFlags(int flags) = 0;

    // which 0: modification date (/M), 1: creation date; PDF date texts ("D:20240305090702").
    virtual const char* GetDate(int which) = 0;
    virtual int SetDate(const char* pdfDate, int which) = 0;
    virtual const char* GetAuthor() = 0;
    virtual int SetAuthor(const char* author) = 0;
    virtual const char* GetSubject() = 0;
    virtual int SetSubject(const char* subject) = 0;
    virtual const char* GetName() = 0;
    virtual int SetName(const char* name) = 0;
    virtual const char* GetContents() = 0;
    virtual int SetContents(const char* text, int reserved) = 0;

    // The popup annotation of a markup annotation (null when none), and the two links between a
    // markup annotation and its popup.
    virtual IPD_Annot* GetPopup() = 0;
    virtual int SetPopup(IPD_Annot* popup) = 0;
    virtual int SetPopupParent(IPD_Annot* parent) = 0;

    // Link actions. A link has one action: setting one replaces the other.
    virtual int GetGoToDestination(PD_Destination* out) = 0;
    virtual int SetGoToDestination(const PD_Destination& destination) = 0;
    virtual const char* GetURI() = 0;
    virtual int SetURI(const char* uri) = 0;
    virtual const char* GetLaunchPath() = 0;
    virtual int SetLaunchPath(const char* path) = 0;
    virtual int SetHighlightMode(int mode) = 0;

    // Regenerates the appearance stream from the annotation's properties.
    virtual int UpdateAppearance() = 0;

    // Paints the appearance onto device with the page-to-device matrix (from
    // IPD_Page::GetDisplayMatrix). options may be null.
    virtual int Draw(IPD_Page* page, IPD_Device* device, const IPD_Matrix* matrix, int reserved,
                     const PD_RenderOptions* options) = 0;
    // Adds the appearance to a render context, to be drawn in order with the other items.
    virtual int AppendToRenderContext(IPD_Page* page, IPD_RenderContext* context, const IPD_Matrix* matrix,
                                      int reserved) = 0;

protected:
    virtual ~IPD_Annot() = default;
};
