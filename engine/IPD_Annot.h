#pragma once
// One annotation of a page. Colours are COLORREF values 0x00BBGGRR; rectangles and points are in
// page space (points, y growing upwards); strings are UTF-8.
//
// Drawing: the viewer draws every annotation into the page pieces it renders, in list order
// (see IPD_Viewer::InvalidatePageRect for changes), and Draw / AppendToRenderContext draw one
// the same way. An annotation is drawn with its own normal appearance stream; one without gets
// the appearance MuPDF synthesises for its kind (notes, free text, lines, squares, circles,
// polygons, polylines, ink, the text markups, carets, stamps, file attachments, sounds, form
// fields), and a link gets the border its /Border or /BS and /C describe. Popups are never
// drawn; invisible and hidden annotations never, no-view ones not on screen.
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
    PD_ANNOT_FLAG_HIDDEN = 2,  // never drawn, never hit
    PD_ANNOT_FLAG_PRINT = 4,  // printed (the flag the creation tools set)
    PD_ANNOT_FLAG_NO_ZOOM = 8,
    PD_ANNOT_FLAG_NO_ROTATE = 16,
    PD_ANNOT_FLAG_NO_VIEW = 32,  // not drawn on screen and not hit, but printed with PRINT
    PD_ANNOT_FLAG_READ_ONLY = 64,
    PD_ANNOT_FLAG_LOCKED = 128,
    PD_ANNOT_FLAG_TOGGLE_NO_VIEW = 256,
    PD_ANNOT_FLAG_LOCKED_CONTENTS = 512,
};

// Border styles (the /BS /S entry).
enum PD_BorderStyle : int {
    PD_BORDER_SOLID = 0,
    PD_BORDER_DASHED = 1,
    PD_BORDER_BEVELED = 2,
    PD_BORDER_INSET = 3,
    PD_BORDER_UNDERLINE = 4,
};

// Line endings of lines and polylines (the /LE entry), in the order of ISO 32000.
enum PD_LineEnding : int {
    PD_LINE_END_NONE = 0,
    PD_LINE_END_SQUARE = 1,
    PD_LINE_END_CIRCLE = 2,
    PD_LINE_END_DIAMOND = 3,
    PD_LINE_END_OPEN_ARROW = 4,
    PD_LINE_END_CLOSED_ARROW = 5,
    PD_LINE_END_BUTT = 6,
    PD_LINE_END_R_OPEN_ARROW = 7,
    PD_LINE_END_R_CLOSED_ARROW = 8,
    PD_LINE_END_SLASH = 9,
};

// Link highlight modes (the /H entry).
enum PD_HighlightMode : int {
    PD_HIGHLIGHT_NONE = 0,
    PD_HIGHLIGHT_INVERT = 1,
    PD_HIGHLIGHT_OUTLINE = 2,
    PD_HIGHLIGHT_PUSH = 3,
};

class IPD_XmlElement;
class IPD_Document;

// Owned by the page's annotation list (IPD_AnnotList); valid while the list lives, also after the
// annotation was removed or detached (its operations then answer PD_ERROR or empty values).
// An annotation made by PDSDK_NewAnnotFromXML belongs to its document until
// IPD_AnnotList::AddAnnot puts it on a page (then to that page's list, as the same object).
// Setters return 0 on success, PD_ERROR when the annotation is gone or does not have that
// property. The geometry setters SetPoints, Resize, AddStroke and EraseRect make the appearance
// anew themselves; after any other property change call UpdateAppearance. Strings handed out stay
// valid until the same getter is called again.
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
    // Sets /Rect (normalised); the points are left as they are (for kinds whose geometry is the
    // rectangle, a note, a link, a popup, that is all there is). The appearance is stretched onto
    // the new rectangle until UpdateAppearance.
    virtual int SetRect(const FloatRect& rect) = 0;

    // Moves the annotation and all its points; its appearance moves with its rectangle.
    virtual int MoveBy(float dx, float dy) = 0;
    // Fits the annotation into rect: every point is mapped from the old rectangle to the new one,
    // and the appearance is made anew (stroke widths do not scale).
    virtual int Resize(const FloatRect& rect) = 0;

    // Points by kind: quad points (four per quad: upper left, upper right, lower left, lower
    // right) for highlight, underline, squiggly and strike-out; vertices for polygon and
    // polyline; the stroke points of an ink annotation (it then has that one stroke); the two
    // end points of a line; the two opposite corners of the rectangle for every other kind. The
    // rectangle follows the points (grown by the border width for stroked kinds) and the
    // appearance is made anew. reserved must be 0. PD_ERROR when the count does not suit the
    // kind (quads: a multiple of 4; vertices: 2 or more; a line and corners: exactly 2).
    virtual int SetPoints(const PointF* points, int count, int reserved) = 0;
    // The number of points GetPoints gives (every stroke of an ink annotation, one after another).
    virtual int CountPoints() = 0;
    // Fills out with the first count points; returns how many were written.
    virtual int GetPoints(PointF* out, int count) = 0;
    // The start of the first and the end of the last quad of a text markup (the middle of their
    // left and right edges): non-zero when written.
    virtual int GetMarkupEnds(PointF* first, PointF* last) = 0;

    // Ink lists (ink annotations only; other kinds have no strokes). GetStroke with a null out
    // answers the stroke's point count; otherwise it writes up to count points and answers how
    // many it wrote (0 for a stroke that does not exist). AddStroke appends one stroke of at
    // least one point.
    virtual int CountStrokes() = 0;
    virtual int GetStroke(int stroke, PointF* out, int count) = 0;
    virtual int AddStroke(const PointF* points, int count) = 0;
    // Non-zero when a stroke of the ink (its centre line widened by half the border width) passes
    // through rect. 0 for other kinds.
    virtual int HitTestRect(const FloatRect& rect) = 0;
    // Cuts out of the ink's strokes what lies inside rect (widened the same way): a stroke that
    // crosses it is split in two at its edges. An ink whose strokes are all erased stays on the
    // page with no stroke and an empty appearance. PD_ERROR for other kinds.
    virtual int EraseRect(const FloatRect& rect) = 0;

    // Non-zero when the page point lies on the annotation (near the stroke for lines, polylines
    // and ink; within a quad for text markups; within the rectangle otherwise). Hidden and
    // no-view annotations and popups, which are never drawn, never hit.
    virtual int HitTest(float x, float y) = 0;

    // Colours: GetColor and GetInteriorColor answer 1 and write *out when the annotation has
    // that colour, else 0 and leave *out alone. The colour (/C) is the stroke of shapes, lines and
    // ink, the colour of text markups and notes, and a link's border; the interior (/IC) fills
    // squares, circles, polygons and line endings.
    virtual int GetColor(int* out) = 0;
    virtual int SetColor(int colorref) = 0;
    virtual int GetInteriorColor(int* out) = 0;
    // A negative value removes the interior colour.
    virtual int SetInteriorColor(int colorref) = 0;

    // Opacity 0 … 1 (/CA; 1 when absent).
    virtual float GetOpacity() = 0;
    virtual int SetOpacity(float opacity) = 0;
    // Border width in whole points (/BS /W, else /Border; 1 when absent) and style
    // (PD_BorderStyle; a dashed style gets the dash [3] of ISO 32000 unless it has one).
    virtual int GetBorderWidth() = 0;
    virtual int SetBorderWidth(int width) = 0;
    virtual int GetBorderStyle() = 0;
    virtual int SetBorderStyle(int style) = 0;
    // Line endings (PD_LineEnding) at the start and the end of a line or polyline.
    virtual int GetLineEndings(int* start, int* end) = 0;
    virtual int SetLineEndings(int start, int end) = 0;
    // PD_AnnotFlags.
    virtual int GetFlags() = 0;
    virtual int SetFlags(int flags) = 0;

    // which 0: modification date (/M), 1: creation date; PDF date texts ("D:20240305090702+01'00'"),
    // stored as given.
    virtual const char* GetDate(int which) = 0;
    virtual int SetDate(const char* pdfDate, int which) = 0;
    // The author (/T), subject (/Subj), unique name (/NM) and text (/Contents). Null removes.
    virtual const char* GetAuthor() = 0;
    virtual int SetAuthor(const char* author) = 0;
    virtual const char* GetSubject() = 0;
    virtual int SetSubject(const char* subject) = 0;
    virtual const char* GetName() = 0;
    virtual int SetName(const char* name) = 0;
    virtual const char* GetContents() = 0;
    virtual int SetContents(const char* text, int reserved) = 0;
    // The icon of a note, stamp, file attachment or sound (/Name: "Note", "Comment", "Key", …).
    virtual const char* GetIconName() = 0;
    virtual int SetIconName(const char* icon) = 0;

    // The popup annotation of a markup annotation (null when none), and the two links between a
    // markup annotation and its popup. SetPopup also makes the popup's parent this annotation;
    // null unlinks.
    virtual IPD_Annot* GetPopup() = 0;
    virtual int SetPopup(IPD_Annot* popup) = 0;
    virtual int SetPopupParent(IPD_Annot* parent) = 0;

    // Link actions. A link has one action: setting one replaces the other. The engine only
    // stores them; it never opens an address or a file.
    virtual int GetGoToDestination(PD_Destination* out) = 0;
    virtual int SetGoToDestination(const PD_Destination& destination) = 0;
    virtual const char* GetURI() = 0;
    virtual int SetURI(const char* uri) = 0;
    virtual const char* GetLaunchPath() = 0;
    virtual int SetLaunchPath(const char* path) = 0;
    // PD_HighlightMode (Invert when the link has none).
    virtual int GetHighlightMode() = 0;
    virtual int SetHighlightMode(int mode) = 0;

    // Makes the appearance stream anew from the annotation's properties and writes it into the
    // document (dashed borders included). Links and popups have nothing to make: a link's border
    // is drawn from its properties, a popup is never drawn; both answer 0.
    virtual int UpdateAppearance() = 0;

    // Paints the annotation as the viewer does (see the top of this file) onto device with the
    // page-to-device matrix (from IPD_Page::GetDisplayMatrix). options may be null.
    virtual int Draw(IPD_Page* page, IPD_Device* device, const IPD_Matrix* matrix, int reserved,
                     const PD_RenderOptions* options) = 0;
    // Adds the annotation to a render context, to be drawn in order with the other items.
    virtual int AppendToRenderContext(IPD_Page* page, IPD_RenderContext* context, const IPD_Matrix* matrix,
                                      int reserved) = 0;

    // The annotation as a new XML element "Annot" (released by the caller, or handed to a parent
    // with AppendChild), which PDSDK_NewAnnotFromXML turns back into the same annotation. Its
    // appearance is not carried: it is made anew when the copy is put on a page. Null for kinds
    // that cannot be rebuilt (those CreateAnnot does not make).
    virtual IPD_XmlElement* ExportXml() = 0;

protected:
    virtual ~IPD_Annot() = default;
};

// An annotation rebuilt from an element made by IPD_Annot::ExportXml (extra attributes, such as
// the program's page attributes, are ignored), in document but on no page yet: put it on one
// with IPD_AnnotList::AddAnnot. The element is untrusted input (it may come from another
// program through the clipboard): an element that is not such an annotation, carries elements
// of its own beyond ink strokes, numbers that are not finite or beyond ±1,000,000, more than
// 262,144 points or 4,096 strokes, or a text longer than 1 MiB gives null; nothing it names is
// read or followed (a launch path is kept as the link's text). Null also for a null argument.
IPD_Annot* PDSDK_NewAnnotFromXML(IPD_XmlElement* element, IPD_Document* document);
