#include "engine/DocumentImpl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/ClearMetadataWriter.h"
#include "engine/DefaultLayerConfig.h"
#include "engine/AnnotListImpl.h"
#include "engine/BoundedWork.h"
#include "engine/EngineContext.h"
#include "engine/FileWindowStream.h"
#include "engine/IPD_Creator.h"
#include "engine/LocalAppearances.h"
#include "engine/OpenWatch.h"
#include "engine/OutlineImpl.h"
#include "engine/PageDesignImpl.h"
#include "engine/PageImpl.h"
#include "engine/PageOrganizerImpl.h"
#include "engine/PageTreeCount.h"
#include "engine/ParsedObjectCache.h"
#include "engine/ViewerRenderWorkers.h"
#include "engine/fonts/FontRegistry.h"

namespace orvend::engine {

struct DocumentImpl::Opened {
    pdf_document* doc = nullptr;
    std::string password;
    bool ownerRights = true;
};

namespace {

// Bits of pdf_authenticate_password's answer.
constexpr int kOwnerAuthenticated = 4;

// MuPDF makes a list of a page's links at every load, and each entry holds its link annotation's
// dictionary and its target: a page kept open (the page view keeps a page for every page it showed)
// held them, and the sweep of parsed objects could not drop them. The engine reads links as
// annotations from the page's /Annots (AnnotListImpl, AnnotDrawing) and never asks MuPDF for the
// list, so it goes at once. After 100 Page Down in a book of Debian's manuals (valgrind's table of
// contents first) the lists and the objects they held were 1.2 MB of the live heap.
void DropLinkList(fz_context* ctx, pdf_page* page)
{
    if (!page)
        return;
    fz_drop_link(ctx, page->links);
    page->links = nullptr;
}

// Readers accept the header anywhere in the first kilobyte.
bool HasPdfHeader(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    char head[1024];
    const size_t count = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    for (size_t i = 0; i + 5 <= count; ++i)
        if (std::memcmp(head + i, "%PDF-", 5) == 0)
            return true;
    return false;
}

// pdf_authenticate_password's answer; 0 when it throws. No C++ object lives across its longjmp.
int TryPassword(fz_context* ctx, pdf_document* doc, const char* password)
{
    int auth = 0;
    fz_var(auth);
    fz_try(ctx)
    {
        auth = pdf_authenticate_password(ctx, doc, password);
    }
    fz_catch(ctx)
    {
        auth = 0;
    }
    return auth;
}

// MuPDF reports an encryption dictionary it cannot use only through its message.
bool IsSecurityHandlerError(const char* message)
{
    static const char* const kMarkers[] = {"encryption handler", "unknown encryption", "crypt filter",
                                           "invalid encryption"};
    for (const char* marker : kMarkers)
        if (message && std::strstr(message, marker))
            return true;
    return false;
}

}  // namespace

DocumentImpl::DocumentImpl() : m_pageWork(std::make_shared<WorkGroup>())
{
}

DocumentImpl::~DocumentImpl()
{
    Close(0);
}

DocumentImpl* DocumentImpl::From(IPD_Document* document)
{
    return static_cast<DocumentImpl*>(document);
}

void DocumentImpl::RememberWrittenPasswords(const std::string& ownerPassword, const std::string& userPassword)
{
    m_writtenOwnerPassword = ownerPassword;
    m_writtenUserPassword = userPassword;
}

AnnotListImpl* DocumentImpl::LooseAnnots()
{
    if (!m_looseAnnots)
        m_looseAnnots = std::make_unique<AnnotListImpl>(this);
    return m_looseAnnots.get();
}

void DocumentImpl::AttachPage(PageImpl* page)
{
    m_pages.push_back(page);
}

void DocumentImpl::DetachPage(PageImpl* page)
{
    m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), page), m_pages.end());
}

int DocumentImpl::CreateNew(float width, float height, int pageCount)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !(width > 0) || !(height > 0) || pageCount < 0)
        return PD_ERROR;
    Close(0);
    pdf_document* doc = nullptr;
    pdf_obj* resources = nullptr;
    fz_buffer* contents = nullptr;
    pdf_obj* page = nullptr;
    fz_var(doc);
    fz_var(resources);
    fz_var(contents);
    fz_var(page);
    fz_try(ctx)
    {
        doc = pdf_create_document(ctx);
        const fz_rect mediabox = fz_make_rect(0, 0, width, height);
        for (int i = 0; i < pageCount; ++i) {
            resources = pdf_new_dict(ctx, doc, 1);
            contents = fz_new_buffer(ctx, 1);
            page = pdf_add_page(ctx, doc, mediabox, 0, resources, contents);
            pdf_insert_page(ctx, doc, -1, page);
            pdf_drop_obj(ctx, page);
            page = nullptr;
            pdf_drop_obj(ctx, resources);
            resources = nullptr;
            fz_drop_buffer(ctx, contents);
            contents = nullptr;
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, page);
        pdf_drop_obj(ctx, resources);
        fz_drop_buffer(ctx, contents);
    }
    fz_catch(ctx)
    {
        pdf_drop_document(ctx, doc);
        return PD_ERROR;
    }
    m_doc = doc;
    m_path.clear();
    m_openedWith.clear();
    m_ownerRights = true;
    m_fileInMemory = false;
    return PD_OK;
}

int DocumentImpl::OpenFile(const char* path, const std::vector<std::string>& passwords, Opened& result)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !path || !*path)
        return PD_LOAD_FILE_ERROR;
    struct stat info {};
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return PD_LOAD_FILE_ERROR;
    FILE* probe = std::fopen(path, "rb");
    if (!probe)
        return PD_LOAD_FILE_ERROR;
    std::fclose(probe);
    if (!HasPdfHeader(path))
        return PD_LOAD_FORMAT_ERROR;

    BoundedWork work(WorkKind::Open);
    OpenWatch watch(m_openProgress, work, info.st_size);
    if (watch.ShouldStop())  // the first report may cancel already
        return watch.Cancelled() ? PD_LOAD_CANCELLED : PD_LOAD_OVER_BOUND;
    pdf_document* doc = nullptr;
    fz_stream* file = nullptr;
    fz_var(doc);
    fz_var(file);
    int status = PD_LOAD_OK;
    fz_try(ctx)
    {
        file = OpenFileWindowStream(ctx, path);
        SetFileReadWatch(file, &watch);
        doc = pdf_open_document_with_stream(ctx, file);
        // A file without catalogue is no document.
        if (!pdf_is_dict(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root))))
            fz_throw(ctx, FZ_ERROR_GENERIC, "no catalogue");
    }
    fz_catch(ctx)
    {
        status = IsSecurityHandlerError(fz_caught_message(ctx)) ? PD_LOAD_SECURITY : PD_LOAD_FORMAT_ERROR;
    }
    if (status == PD_LOAD_OK)
        status = Authenticate(ctx, doc, passwords, result);
    // Only now: objects loaded before the right password was given would keep a wrong key.
    if (status == PD_LOAD_OK) {
        ClearMetadataWriter::ReadInClear(ctx, doc);
        BoundDeclaredPageCount(ctx, doc);
        UseDefaultLayerConfig(ctx, doc);
    }
    SetFileReadWatch(file, nullptr);
    fz_drop_stream(ctx, file);  // the document holds its own reference
    // MuPDF may take a stopped read for a damaged file or for the file's end: the stop decides.
    if (watch.Cancelled())
        status = PD_LOAD_CANCELLED;
    else if (work.OverBound())
        status = PD_LOAD_OVER_BOUND;
    if (status != PD_LOAD_OK) {
        pdf_drop_document(ctx, doc);
        return status;
    }
    result.doc = doc;
    return PD_LOAD_OK;
}

int DocumentImpl::Authenticate(fz_context* ctx, pdf_document* doc, const std::vector<std::string>& passwords,
                               Opened& result)
{
    result.ownerRights = true;
    result.password.clear();
    if (!doc->crypt)
        return PD_LOAD_OK;
    // The given passwords first, so that an owner password wins over an empty user one.
    std::vector<std::string> tries = passwords;
    tries.emplace_back();
    for (const std::string& password : tries) {
        const int auth = TryPassword(ctx, doc, password.c_str());
        if (auth) {
            result.password = password;
            result.ownerRights = (auth & kOwnerAuthenticated) != 0;
            return PD_LOAD_OK;
        }
    }
    return PD_LOAD_PASSWORD;
}

void DocumentImpl::PageDoneWith()
{
    ParsedObjectCache::DropUnheld(ThreadContext(), m_doc, &m_parsedPace);
}

void DocumentImpl::DropUnheldObjects()
{
    fz_context* ctx = ThreadContext();
    // First the appearances made for display: the objects they used can then go with the rest.
    LocalAppearances::DropUnheld(ctx, m_doc);
    ParsedObjectCache::DropUnheld(ctx, m_doc);
    // Pages of a flat tree are found by number, not by reading the dictionaries of those before.
    if (m_flatTree.FindsPagesDirectly(m_doc))
        ParsedObjectCache::DropClosedPages(ctx, m_doc);
}

void DocumentImpl::Adopt(Opened& opened, const char* path)
{
    pdf_document* old = m_doc;
    m_doc = opened.doc;
    opened.doc = nullptr;
    // What opening read (the catalogue, the page tree's root) stays parsed; what pages parse
    // goes when they are done with (ParsedObjectCache).
    ParsedObjectCache::KeepParsedSoFar(ThreadContext(), m_doc);
    m_parsedPace = ParsedObjectCache::KeepingFonts();
    m_flatTree.Forget();
    m_path = path;
    m_openedWith = opened.password;
    m_ownerRights = opened.ownerRights;
    m_fileInMemory = false;
    m_writtenOwnerPassword.clear();
    m_writtenUserPassword.clear();
    DropPageAhead();  // recorded from the file read before
    RebindPages();
    if (m_looseAnnots)
        m_looseAnnots->ForgetAll();  // their objects were never saved
    if (old)
        pdf_drop_document(ThreadContext(), old);
}

std::vector<std::string> DocumentImpl::ReopenPasswords() const
{
    std::vector<std::string> passwords;
    for (const std::string* p : {&m_writtenOwnerPassword, &m_writtenUserPassword, &m_openedWith, &m_password})
        if (!p->empty() && std::find(passwords.begin(), passwords.end(), *p) == passwords.end())
            passwords.push_back(*p);
    return passwords;
}

int DocumentImpl::Load(const char* path, int reopen)
{
    if (!reopen || !m_doc) {
        Close(0);
        Opened opened;
        const int status = OpenFile(
            path, m_password.empty() ? std::vector<std::string>{} : std::vector<std::string>{m_password}, opened);
        if (status == PD_LOAD_OK)
            Adopt(opened, path);
        return status;
    }
    // Taking a file up again: the document in memory stays until the file has opened.
    Opened opened;
    const int status = OpenFile(path, ReopenPasswords(), opened);
    if (status == PD_LOAD_OK)
        Adopt(opened, path);
    return status;
}

void DocumentImpl::SetOpenProgress(IPD_OpenProgress* progress)
{
    m_openProgress = progress;
}

void DocumentImpl::AbortPageWork()
{
    m_pageWork->AbortAll();
}

void DocumentImpl::SetPassword(const char* password)
{
    m_password = password ? password : "";
}

int DocumentImpl::VerifyPassword(const char* password, int length, int ownerOnly)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_doc || length < 0 || (length > 0 && !password))
        return 0;
    if (!m_doc->crypt)
        return 1;
    const std::string candidate(password ? password : "", static_cast<size_t>(length));
    int auth = 0;
    fz_try(ctx)
    {
        auth = pdf_authenticate_password(ctx, m_doc, candidate.c_str());
    }
    fz_catch(ctx)
    {
        auth = 0;
    }
    // A failed attempt leaves a wrong key behind; the password that opened the file restores
    // the right one.
    fz_try(ctx)
    {
        pdf_authenticate_password(ctx, m_doc, m_openedWith.c_str());
    }
    fz_catch(ctx)
    {
    }
    return ownerOnly ? ((auth & kOwnerAuthenticated) ? 1 : 0) : (auth ? 1 : 0);
}

int DocumentImpl::HasOwnerRights()
{
    return m_ownerRights ? 1 : 0;
}

int DocumentImpl::GetPermissions()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_doc || !m_doc->crypt || m_ownerRights)
        return PD_ALL_PERMISSIONS;
    int permissions = PD_ALL_PERMISSIONS;
    fz_try(ctx)
    {
        permissions = pdf_crypt_permissions(ctx, m_doc->crypt);
    }
    fz_catch(ctx)
    {
        permissions = 0;
    }
    return permissions;
}

int DocumentImpl::IsEncrypted()
{
    return m_doc && m_doc->crypt ? 1 : 0;
}

int DocumentImpl::GetEncryptionInfo(int* cipher, int* keyBytes, int* permissions)
{
    int code = 0;
    int bytes = 0;
    int word = PD_ALL_PERMISSIONS;
    fz_context* ctx = ThreadContext();
    // The crypt accessors only read what the load parsed; none of them throws.
    if (ctx && m_doc && m_doc->crypt) {
        const std::string method = pdf_crypt_method(ctx, m_doc->crypt);
        bytes = pdf_crypt_length(ctx, m_doc->crypt) / 8;
        word = pdf_crypt_permissions(ctx, m_doc->crypt);
        if (method == "RC4")
            code = PD_CIPHER_RC4;
        else if (method == "AES")
            code = bytes >= 32 ? PD_CIPHER_AES_256 : PD_CIPHER_AES;
    }
    if (cipher)
        *cipher = code;
    if (keyBytes)
        *keyBytes = code ? bytes : 0;
    if (permissions)
        *permissions = word;
    return m_doc && m_doc->crypt ? 1 : 0;
}

int DocumentImpl::IsMetadataEncrypted()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_doc || !m_doc->crypt)
        return 0;
    return pdf_crypt_encrypt_metadata(ctx, m_doc->crypt) ? 1 : 0;
}

const char* DocumentImpl::GetInfo(const char* key)
{
    m_infoText.clear();
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_doc || !key)
        return m_infoText.c_str();
    fz_try(ctx)
    {
        pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, m_doc), PDF_NAME(Info));
        pdf_obj* value = pdf_dict_gets(ctx, info, key);
        // pdf_to_text_string decodes PDFDocEncoding and UTF-16 alike.
        if (pdf_is_string(ctx, value))
            m_infoText = pdf_to_text_string(ctx, value);
    }
    fz_catch(ctx)
    {
        m_infoText.clear();
    }
    return m_infoText.c_str();
}

int DocumentImpl::CountPages()
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_doc)
        return 0;
    int count = 0;
    fz_try(ctx)
    {
        count = pdf_count_pages(ctx, m_doc);
    }
    fz_catch(ctx)
    {
        count = 0;
    }
    return std::max(count, 0);
}

IPD_Page* DocumentImpl::GetPage(int index)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_doc || index < 0 || index >= CountPages())
        return nullptr;
    pdf_page* page = LoadPdfPage(ctx, index);
    // The count was bounded at opening, not proven: a page the tree does not hold ends the
    // document there, unless mending the tree finds it after all.
    if (!page && !TreeHoldsPage(ctx, m_doc, index) && EndPagesAt(ctx, m_doc, index) > index)
        page = LoadPdfPage(ctx, index);
    if (!page)
        return nullptr;
    auto* made = new PageImpl(this, page);
    SweepWhilePagesAreKept(ctx);
    return made;
}

void DocumentImpl::SweepWhilePagesAreKept(fz_context* ctx)
{
    // The sweep at a page's release never comes while a reader keeps the pages it showed (the page
    // view keeps every page it asked for until the document closes): what loading each new page
    // parsed and then let go of (its link annotations and their targets, the resources read to
    // learn whether it uses transparency) stayed. While many pages are kept, every eighth page
    // loaded sweeps; a reader that releases its pages (text, search, printing) never gets here.
    constexpr size_t kKeptPages = 16;
    constexpr int kLoadsBetweenSweeps = 8;
    if (m_pages.size() < kKeptPages || ++m_loadsSinceSweep < kLoadsBetweenSweeps)
        return;
    m_loadsSinceSweep = 0;
    ParsedObjectCache::DropUnheld(ctx, m_doc);
}

pdf_page* DocumentImpl::LoadPdfPage(fz_context* ctx, int index)
{
    pdf_page* page = nullptr;
    fz_var(page);
    fz_try(ctx)
    {
        page = m_flatTree.LoadPage(ctx, m_doc, index);
    }
    fz_catch(ctx)
    {
        page = nullptr;
    }
    DropLinkList(ctx, page);
    return page;
}

void DocumentImpl::RebindPages()
{
    fz_context* ctx = ThreadContext();
    for (PageImpl* page : m_pages) {
        const int handle = page->GetHandle();
        pdf_page* replacement = nullptr;
        fz_var(replacement);
        fz_try(ctx)
        {
            // The same page object if the new file has it, else the page at the same place.
            int index = -1;
            if (handle > 0 && handle < pdf_xref_len(ctx, m_doc)) {
                pdf_obj* ref = pdf_new_indirect(ctx, m_doc, handle, 0);
                fz_var(index);
                fz_try(ctx)
                {
                    index = pdf_lookup_page_number(ctx, m_doc, ref);
                }
                fz_always(ctx)
                {
                    pdf_drop_obj(ctx, ref);
                }
                fz_catch(ctx)
                {
                    index = -1;
                }
            }
            if (index < 0 && page->PdfPage())
                index = page->PdfPage()->super.number;
            if (index >= 0 && index < pdf_count_pages(ctx, m_doc))
                replacement = pdf_load_page(ctx, m_doc, index);
        }
        fz_catch(ctx)
        {
            replacement = nullptr;
        }
        DropLinkList(ctx, replacement);
        page->Rebind(replacement);
    }
}

void DocumentImpl::ReadFileIntoMemory()
{
    // The document reads objects from its file as it needs them; once the file's bytes are in
    // memory, the file may be replaced or rewritten in place while the document stays whole.
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_doc || !m_doc->file || m_fileInMemory)
        return;
    fz_buffer* bytes = nullptr;
    fz_var(bytes);
    fz_try(ctx)
    {
        fz_seek(ctx, m_doc->file, 0, SEEK_SET);
        bytes = fz_read_all(ctx, m_doc->file, static_cast<size_t>(std::max<int64_t>(m_doc->file_size, 1024)));
        fz_stream* memory = fz_open_buffer(ctx, bytes);
        fz_drop_stream(ctx, m_doc->file);
        m_doc->file = memory;
        m_fileInMemory = true;
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, bytes);
    }
    fz_catch(ctx)
    {
    }
}

bool DocumentImpl::ReadFromAppendedFile(const char* path)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_doc)
        return false;
    fz_try(ctx)
    {
        fz_stream* written = OpenFileWindowStream(ctx, path);
        fz_drop_stream(ctx, m_doc->file);
        m_doc->file = written;
        fz_seek(ctx, written, 0, SEEK_END);
        m_doc->file_size = fz_tell(ctx, written);
        m_fileInMemory = false;
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

void DocumentImpl::DropDocument()
{
    DropPageAhead();
    for (PageImpl* page : m_pages)
        page->Orphan();
    m_pages.clear();
    // The fonts first: a Type 3 font keeps a pointer to the document it was read from.
    m_fonts.reset();
    if (m_looseAnnots)
        m_looseAnnots->ForgetAll();
    if (m_outline)
        m_outline->Orphan();
    m_outline.reset();
    if (m_doc)
        pdf_drop_document(ThreadContext(), m_doc);
    m_doc = nullptr;
}

void DocumentImpl::Close(int keepInMemory)
{
    if (keepInMemory) {
        ReadFileIntoMemory();
        return;
    }
    m_design.reset();
    DropDocument();
    m_path.clear();
    m_openedWith.clear();
    m_writtenOwnerPassword.clear();
    m_writtenUserPassword.clear();
    m_ownerRights = true;
}

int DocumentImpl::SetModDate(const char* pdfDate)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !m_doc || !pdfDate)
        return PD_ERROR;
    fz_try(ctx)
    {
        pdf_obj* trailer = pdf_trailer(ctx, m_doc);
        pdf_obj* info = pdf_dict_get(ctx, trailer, PDF_NAME(Info));
        if (!pdf_is_dict(ctx, info)) {
            info = pdf_add_new_dict(ctx, m_doc, 4);
            pdf_dict_put_drop(ctx, trailer, PDF_NAME(Info), info);
        }
        pdf_dict_put_text_string(ctx, info, PDF_NAME(ModDate), pdfDate);
    }
    fz_catch(ctx)
    {
        return PD_ERROR;
    }
    return PD_OK;
}

IPD_PageOrganizer* DocumentImpl::GetPageOrganizer()
{
    if (!m_doc)
        return nullptr;
    return new PageOrganizerImpl(this);
}

FontRegistry& DocumentImpl::Fonts()
{
    if (!m_fonts)
        m_fonts = std::make_unique<FontRegistry>();
    return *m_fonts;
}

IPD_Font* DocumentImpl::LoadFont(const PD_FontRequest* request, int vertical, int /*embed*/)
{
    if (!m_doc || !request || vertical != 0)
        return nullptr;
    return Fonts().LoadRequestedFont(*request).get();
}

IPD_Font* DocumentImpl::LoadStandardFont(const char* standardName, int /*embed*/)
{
    if (!m_doc || !standardName)
        return nullptr;
    return Fonts().LoadStandardFont(standardName).get();
}

IPD_PageDesign* DocumentImpl::GetPageDesign()
{
    if (!m_doc)
        return nullptr;
    if (!m_design)
        m_design = std::make_unique<PageDesignImpl>(this);
    return m_design.get();
}

IPD_Outline* DocumentImpl::GetOutline()
{
    if (!m_doc)
        return nullptr;
    if (!m_outline)
        m_outline = OutlineTree::Read(this);
    return new OutlineImpl(m_outline);
}

}  // namespace orvend::engine

using orvend::engine::DocumentImpl;

IPD_Document* PDSDK_NewDocument()
{
    if (!orvend::engine::ThreadContext())
        return nullptr;
    return new DocumentImpl();
}

void PDSDK_ReleaseDocument(IPD_Document* document)
{
    delete DocumentImpl::From(document);
}
