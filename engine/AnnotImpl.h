#pragma once
// Internal to the engine: the MuPDF-backed IPD_Annot. It holds only its handle (the annotation
// dictionary's object number) and its list, and finds the dictionary again on every call, so it
// stays harmless when the annotation is removed, its page reloaded or the document closed.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>
#include <vector>

#include "engine/IPD_Annot.h"

namespace orvend::engine {

class AnnotListImpl;

class AnnotImpl final : public IPD_Annot {
public:
    AnnotImpl(AnnotListImpl* list, int handle) : m_list(list), m_handle(handle) {}

    int Handle() const { return m_handle; }
    // Called by the lists: the annotation object now belongs to another list; or its document
    // let go of it, and it answers as removed from now on.
    void MoveTo(AnnotListImpl* list) { m_list = list; }
    void Forget() { m_handle = 0; }

    // The annotation as MuPDF has loaded it on the page (borrowed), or null when it is not
    // on the page. page may be null for the list's own page.
    pdf_annot* LiveAnnot(fz_context* ctx, pdf_page* page) const;

    int GetSubtype() override;
    int GetId() override;
    int GetHandle() override { return m_handle; }
    FloatRect GetRect() override;
    int SetRect(const FloatRect& rect) override;
    int MoveBy(float dx, float dy) override;
    int Resize(const FloatRect& rect) override;
    int SetPoints(const PointF* points, int count, int reserved) override;
    int CountPoints() override;
    int GetPoints(PointF* out, int count) override;
    int GetMarkupEnds(PointF* first, PointF* last) override;
    int CountStrokes() override;
    int GetStroke(int stroke, PointF* out, int count) override;
    int AddStroke(const PointF* points, int count) override;
    int HitTestRect(const FloatRect& rect) override;
    int EraseRect(const FloatRect& rect) override;
    int HitTest(float x, float y) override;
    int GetColor(int* out) override;
    int SetColor(int colorref) override;
    int GetInteriorColor(int* out) override;
    int SetInteriorColor(int colorref) override;
    float GetOpacity() override;
    int SetOpacity(float opacity) override;
    int GetBorderWidth() override;
    int SetBorderWidth(int width) override;
    int GetBorderStyle() override;
    int SetBorderStyle(int style) override;
    int GetLineEndings(int* start, int* end) override;
    int SetLineEndings(int start, int end) override;
    int GetFlags() override;
    int SetFlags(int flags) override;
    const char* GetDate(int which) override;
    int SetDate(const char* pdfDate, int which) override;
    const char* GetAuthor() override;
    int SetAuthor(const char* author) override;
    const char* GetSubject() override;
    int SetSubject(const char* subject) override;
    const char* GetName() override;
    int SetName(const char* name) override;
    const char* GetContents() override;
    int SetContents(const char* text, int reserved) override;
    const char* GetIconName() override;
    int SetIconName(const char* icon) override;
    IPD_Annot* GetPopup() override;
    int SetPopup(IPD_Annot* popup) override;
    int SetPopupParent(IPD_Annot* parent) override;
    int GetGoToDestination(PD_Destination* out) override;
    int SetGoToDestination(const PD_Destination& destination) override;
    const char* GetURI() override;
    int SetURI(const char* uri) override;
    const char* GetLaunchPath() override;
    int SetLaunchPath(const char* path) override;
    int GetHighlightMode() override;
    int SetHighlightMode(int mode) override;
    int UpdateAppearance() override;
    // The same for many annotations of one page at once. MuPDF remakes the appearance of every
    // annotation of the open pages that needs one whenever it is asked for one: asked once per
    // annotation, a batch of thousands cost thousands of passes over all of them.
    static void UpdateAppearances(const std::vector<AnnotImpl*>& annots);
    int Draw(IPD_Page* page, IPD_Device* device, const IPD_Matrix* matrix, int reserved,
             const PD_RenderOptions* options) override;
    int AppendToRenderContext(IPD_Page* page, IPD_RenderContext* context, const IPD_Matrix* matrix,
                              int reserved) override;
    IPD_XmlElement* ExportXml() override;

private:
    class Access;
    template <typename Edit>
    int Change(Edit edit);
    const char* ReadText(const char* key, std::string& store);
    int WriteText(const char* key, const char* text);
    int ReadColorEntry(pdf_obj* key, int* out);
    int WriteColorEntry(pdf_obj* key, int colorref);
    // The appearance made anew after a change of geometry (nothing to make for links and popups).
    int RemakeAppearance(int status);

    AnnotListImpl* m_list;
    int m_handle;
    std::string m_dates[2], m_author, m_subject, m_name, m_contents, m_icon, m_uri, m_launchPath;
};

}  // namespace orvend::engine
