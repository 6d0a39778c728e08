#pragma once
// One page of an open document as one page view shows it. Every tool, object handler and
// annotation handler receives the page under the pointer as an IPage and reaches through it the
// engine page, its text and annotations, the transforms between page space and view pixels, the
// page's text selection, the caret and the content selection of the paragraph editor.
//
// Page space: the page's PDF user space in points, y growing upwards (FloatRect, PointF).
// View space: client pixels of the page view, y growing downwards; a QRect covers
// [left, left + width) × [top, top + height).
#include <QString>

#include "engine/EngineTypes.h"

class CEditSelectionEntry;
class IDocument;
class IPageView;
class IPD_AnnotList;
class IPD_LogicalStructAnalyser;
class IPD_Matrix;
class IPD_Page;
class IPD_TextPage;
class QPoint;
class QRect;
class QRegion;

// The change flags of a page (IPage::GetFlags): the content editor ORs them in as it edits, and
// rewrites the page's content while any is set.
enum PageChangeFlags : int {
    kPageTextChanged = 1,     // paragraph text was edited
    kPageObjectsChanged = 2,  // page objects (pictures, paths, text objects) were edited
    kPageContentChanged = kPageTextChanged | kPageObjectsChanged,
};

class IPage {
public:
    // 1 while the viewer shows the page.
    virtual int IsVisible() = 0;
    // The page's change flags (PageChangeFlags): what the content editor changed on the page and
    // still has to write into its content. The page itself does not read them.
    virtual int GetFlags() = 0;
    virtual void SetFlags(int flags) = 0;
    // The page's index in its view, -1 without a view or when the view does not hold it.
    virtual int GetIndex() = 0;
    // The engine page, loaded on first need; null without an engine document.
    virtual IPD_Page* GetEnginePage() = 0;
    // Fills out with the page-to-view transform (left unchanged without a view).
    virtual void GetDisplayMatrix(IPD_Matrix* out) = 0;
    virtual IDocument* GetDocument() = 0;
    // Width and height in points, rotation not applied; 0, 0 while the engine page is not loaded.
    virtual void GetSize(float* width, float* height) = 0;
    // The page's rectangle in view pixels as the viewer gives it for hit tests. Non-zero on success.
    virtual int GetRect(QRect* out) = 0;
    // flag 0: as GetRect; otherwise the rectangle the display matrix maps the page onto.
    virtual int GetDisplayRect(QRect* out, int flag) = 0;

    virtual void DeviceToPageRect(const QRect& rect, FloatRect* out) = 0;
    virtual void DeviceToPagePoint(const QPoint& point, PointF* out) = 0;
    // Rounds each coordinate by adding 0.5 and dropping the fraction; the result is normalised.
    virtual void PageToDeviceRect(const FloatRect& rect, QRect* out) = 0;
    virtual void PageToDevicePoint(const PointF& point, QPoint* out) = 0;

    // The view's blinking caret as a line between two page points on this page.
    virtual void ShowCaret(const PointF* from, const PointF* to) = 0;
    virtual void HideCaret() = 0;

    // The page's text, loaded on first need; null without an engine page.
    virtual IPD_TextPage* GetTextPage() = 0;
    // Selects the characters from … to of the text page (from may exceed to); -1, -1 clears.
    // Repaints only what changed.
    virtual void SetTextSelection(int from, int to) = 0;
    virtual void GetTextSelection(int* from, int* to) = 0;
    // Releases the text page, the structure analyser and the engine page.
    virtual void ReleaseEngineObjects() = 0;
    // The page's text changed: a fresh text page is taken from the held engine page when next
    // asked for.
    virtual void ReloadTextPage() = 0;
    virtual IPageView* GetView() = 0;
    // The view-pixel regions of the previous and the current selection. 0 without a text page or
    // when neither selection exists.
    virtual int GetSelectionRegions(QRegion* previous, QRegion* current) = 0;
    // Paragraphs, lines and sentences; null while the engine page is not parsed.
    virtual IPD_LogicalStructAnalyser* GetStructAnalyser() = 0;
    virtual IPD_AnnotList* GetAnnotList() = 0;
    // Whether the document has the engine object (annotation, page object) selected.
    virtual int IsObjectSelected(void* object) = 0;
    virtual int IsObjectInSelection(void* object) = 0;

    // The hit code that annotation handlers and the paragraph editor leave on the page after a
    // press on a selected object; the page view hands it to the document's drag operations.
    virtual int GetSpareValue1() = 0;
    virtual void SetSpareValue1(int value) = 0;
    // The engine page object the paragraph editor is editing on this page, 0 when none.
    virtual long long GetSpareValue2() = 0;
    virtual void SetSpareValue2(long long value) = 0;

    // The paragraph editor's content selection on this page; the page owns added entries.
    virtual int AddContentSelection(CEditSelectionEntry* entry) = 0;
    virtual int GetContentSelectionCount() = 0;
    virtual CEditSelectionEntry* GetContentSelection(int index) = 0;
    // Takes the first entry with both keys out of the list without releasing it; 1 when found.
    virtual int RemoveContentSelection(int kind, long long object) = 0;
    virtual void ClearContentSelection() = 0;
    virtual int IsInContentSelection(int kind, long long object) = 0;

    // A number for ids of inserted content (0 … 32767), not drawn before for this document.
    virtual int NewRandomNumber() = 0;
    // Asks the navigation panel to add a bookmark to this page at (x, y) with the zoom; 1 when added.
    virtual int AddBookmark(const QString& title, float x, float y, float zoom) = 0;

protected:
    virtual ~IPage() = default;
};
