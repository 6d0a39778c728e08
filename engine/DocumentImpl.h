#pragma once
// Internal to the engine: the MuPDF-backed IPD_Document and access to its MuPDF objects.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/FlatPageTree.h"
#include "engine/IPD_Document.h"
#include "engine/PageRecording.h"
#include "engine/ParsedObjectCache.h"

namespace orvend::engine {

class AnnotListImpl;
class OutlineTree;
class PageImpl;
class PageDesignImpl;
class ViewerPageRecorder;
class ViewerPageSizeWorker;
class ViewerRenderWorkers;
class FontRegistry;
class WorkGroup;

class DocumentImpl final : public IPD_Document {
public:
    DocumentImpl();
    ~DocumentImpl() override;
    DocumentImpl(const DocumentImpl&) = delete;
    DocumentImpl& operator=(const DocumentImpl&) = delete;

    // The implementation behind an interface pointer of this engine (null stays null).
    static DocumentImpl* From(IPD_Document* document);

    // The open MuPDF document, or null when nothing is open. Borrowed: valid until the
    // document is closed, reloaded or released (take a reference with fz_keep_document to
    // hold it longer).
    pdf_document* PdfDocument() const { return m_doc; }

    // The file the document was read from ("" for a new document).
    const std::string& Path() const { return m_path; }
    // The password that opened it ("" for none), and whether its file was let go (Close(1)).
    const std::string& OpenedWith() const { return m_openedWith; }
    bool FileInMemory() const { return m_fileInMemory; }

    // Called by the creator after it wrote an encrypted file, so that taking that file up again
    // (Load with reopen) finds the passwords it was written with.
    void RememberWrittenPasswords(const std::string& ownerPassword, const std::string& userPassword);

    // Called by the creator after an incremental save to path: the document's cross-reference
    // sections now describe that file, so it reads from there. False when it cannot be opened.
    bool ReadFromAppendedFile(const char* path);

    // Pages register themselves so that a reload can move them onto the new file.
    void AttachPage(PageImpl* page);
    void DetachPage(PageImpl* page);
    // The pages handed out and not yet released.
    const std::vector<PageImpl*>& LivePages() const { return m_pages; }
    // A page of this handle was done with: what was parsed for it and is held by nothing else
    // goes, at the pace of ParsedObjectCache::Pace.
    void PageDoneWith();
    // What was parsed and is held by nothing else goes now (ParsedObjectCache::DropUnheld), and
    // the appearances made for display with their table (LocalAppearances::DropUnheld).
    void DropUnheldObjects();
    // The page work running for this document, which AbortPageWork stops.
    const std::shared_ptr<WorkGroup>& PageWork() const { return m_pageWork; }

    // The page recorded ahead of any viewer (PDSDK_RecordPageAhead): recorded on the thread that
    // holds the document, taken once by the first viewer that wants that page while the document
    // is as it was read (no change in memory). False, with nothing taken, otherwise.
    int RecordPageAhead(int pageIndex);
    bool TakePageAhead(int pageIndex, PageRecording* recording);
    // The drawing threads started with the page recorded ahead, for the viewer that shows it
    // (null if none are waiting): started off the UI thread, and ready when its first step comes.
    std::unique_ptr<ViewerRenderWorkers> TakeWorkersAhead();
    // Lets go of the page recorded ahead and the threads started with it: the first page viewer
    // calls it once its first pages are laid out without that page, so that a page it does not
    // show (it opened elsewhere in the document) is not kept for the document's life.
    void DropPageAhead();
    // The page recorded ahead and not taken, or -1.
    int PageAheadIndex() const { return m_pageAheadIndex; }
    // What the viewers of this document share (the page view and its thumbnail strip; each opens a
    // lane of its own): one recorder, the document's one second handle of its file (null when its
    // pages cannot be recorded so: ViewerPageRecorder::Start), and one set of drawing threads.
    // Each lives while a viewer holds it; a recorder that no longer shows the document is
    // replaced.
    std::shared_ptr<ViewerPageRecorder> ViewerRecorder();
    std::shared_ptr<ViewerRenderWorkers> ViewerWorkers();
    // The far reading of the page sizes (ViewerPageSizeWorker) for count pages, shared the same
    // way while it reads what the document shows; null when the document cannot be read so.
    std::shared_ptr<ViewerPageSizeWorker> ViewerFarSizes(int count);

    // The document's fonts (made on first use, dropped when the document is closed).
    FontRegistry& Fonts();

    // The annotations made from XML that are on no page yet (made on first use).
    AnnotListImpl* LooseAnnots();

    int CreateNew(float width, float height, int pageCount) override;
    int Load(const char* path, int reopen) override;
    void SetOpenProgress(IPD_OpenProgress* progress) override;
    void AbortPageWork() override;
    void SetPassword(const char* password) override;
    int VerifyPassword(const char* password, int length, int ownerOnly) override;
    int HasOwnerRights() override;
    int GetPermissions() override;
    int IsEncrypted() override;
    int GetEncryptionInfo(int* cipher, int* keyBytes, int* permissions) override;
    int IsMetadataEncrypted() override;
    const char* GetInfo(const char* key) override;
    int CountPages() override;
    IPD_Page* GetPage(int index) override;
    void Close(int keepInMemory) override;
    int SetModDate(const char* pdfDate) override;
    IPD_PageOrganizer* GetPageOrganizer() override;
    IPD_Font* LoadFont(const PD_FontRequest* request, int vertical, int embed) override;
    IPD_Font* LoadStandardFont(const char* standardName, int embed) override;
    IPD_Outline* GetOutline() override;
    IPD_PageDesign* GetPageDesign() override;

private:
    struct Opened;
    int OpenFile(const char* path, const std::vector<std::string>& passwords, Opened& result);
    static int Authenticate(fz_context* ctx, pdf_document* doc, const std::vector<std::string>& passwords,
                            Opened& result);
    void Adopt(Opened& opened, const char* path);
    void DropDocument();
    void RebindPages();
    // Null when MuPDF cannot load it (not in the tree, or damaged).
    pdf_page* LoadPdfPage(fz_context* ctx, int index);
    // Drops what pages loaded since the last sweep let go of, while many pages are kept open.
    void SweepWhilePagesAreKept(fz_context* ctx);
    std::vector<std::string> ReopenPasswords() const;
    void ReadFileIntoMemory();

    pdf_document* m_doc = nullptr;
    std::string m_path;
    std::string m_password;  // given by SetPassword
    std::string m_openedWith;  // the password that opened the current file
    std::string m_infoText;  // the last GetInfo answer
    std::string m_writtenOwnerPassword;
    std::string m_writtenUserPassword;
    bool m_ownerRights = true;
    bool m_fileInMemory = false;  // let go of the file: its bytes are read from memory
    std::vector<PageImpl*> m_pages;  // live pages, not owned
    std::unique_ptr<FontRegistry> m_fonts;
    std::unique_ptr<AnnotListImpl> m_looseAnnots;
    std::unique_ptr<PageDesignImpl> m_design;
    std::shared_ptr<OutlineTree> m_outline;  // read on first use, shared by its outline objects
    IPD_OpenProgress* m_openProgress = nullptr;
    std::shared_ptr<WorkGroup> m_pageWork;
    int m_pageAheadIndex = -1;
    FlatPageTree m_flatTree;    // finds pages without walking a flat page tree
    int m_loadsSinceSweep = 0;  // pages loaded while many are kept open, since the last sweep
    PageRecording m_pageAhead;
    // Its pages are read for their text, where every page selects its fonts again.
    ParsedObjectCache::Pace m_parsedPace = ParsedObjectCache::KeepingFonts();
    std::unique_ptr<ViewerRenderWorkers> m_workersAhead;
    std::weak_ptr<ViewerPageRecorder> m_viewerRecorder;
    std::weak_ptr<ViewerRenderWorkers> m_viewerWorkers;
    std::weak_ptr<ViewerPageSizeWorker> m_viewerFarSizes;
};

}  // namespace orvend::engine
