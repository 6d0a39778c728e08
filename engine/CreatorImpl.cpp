#include "engine/CreatorImpl.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/ClearMetadataWriter.h"
#include "engine/DocumentImpl.h"
#include "engine/EmptyNames.h"
#include "engine/EngineContext.h"
#include "engine/PageTreeCount.h"
#include "engine/SaveOutput.h"
#include "engine/content/MuCall.h"
#include "engine/fonts/EmbeddedFontPruner.h"

namespace orvend::engine {
namespace {

// Room MuPDF's write options have for a password, terminator included.
constexpr size_t kPasswordRoom = sizeof(pdf_write_options{}.opwd_utf8);

// ISO 32000 wants bits 1-2 clear and bits 7-8 and 13-32 set, whatever the caller passed.
int NormalisedPermissions(int permissions)
{
    return static_cast<int>((static_cast<unsigned>(permissions) | 0xFFFFF0C0u) & ~3u);
}

int EncryptMethod(int cipher, int keyLength)
{
    if (cipher == PD_CIPHER_RC4 && keyLength == 5)
        return PDF_ENCRYPT_RC4_40;
    if (cipher == PD_CIPHER_RC4 && keyLength == 16)
        return PDF_ENCRYPT_RC4_128;
    if (cipher == PD_CIPHER_AES && keyLength == 16)
        return PDF_ENCRYPT_AES_128;
    if (cipher == PD_CIPHER_AES_256 && keyLength == 32)
        return PDF_ENCRYPT_AES_256;
    return PDF_ENCRYPT_UNKNOWN;
}

PD_SaveFailure ReasonOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return PD_SAVE_FAILURE_NO_PERMISSION;
    case EROFS: return PD_SAVE_FAILURE_READ_ONLY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return PD_SAVE_FAILURE_NO_SPACE;
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
    case ENODEV:
    case ENXIO: return PD_SAVE_FAILURE_GONE;
    default: return PD_SAVE_FAILURE_OTHER;
    }
}

// The bytes of the file the document was read from, for an incremental save to append to.
void CopyOriginal(fz_context* ctx, pdf_document* doc, fz_output* out)
{
    fz_seek(ctx, doc->file, 0, SEEK_SET);
    unsigned char chunk[64 * 1024];
    for (size_t n; (n = fz_read(ctx, doc->file, chunk, sizeof chunk)) > 0;)
        fz_write_data(ctx, out, chunk, n);
}

// Writing with other security rewrites the trailer's Encrypt and ID entries in memory, while the
// document keeps reading its own file with its own key. Putting the entries back keeps the
// document consistent for the next save.
class TrailerSecurityGuard {
public:
    TrailerSecurityGuard(fz_context* ctx, pdf_document* doc) : m_ctx(ctx), m_doc(doc)
    {
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        m_encrypt = pdf_keep_obj(ctx, pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt)));
        m_id = pdf_keep_obj(ctx, pdf_dict_get(ctx, trailer, PDF_NAME(ID)));
    }
    ~TrailerSecurityGuard()
    {
        fz_try(m_ctx)
        {
            pdf_obj* trailer = pdf_trailer(m_ctx, m_doc);
            Restore(trailer, PDF_NAME(Encrypt), m_encrypt);
            Restore(trailer, PDF_NAME(ID), m_id);
        }
        fz_catch(m_ctx)
        {
        }
        pdf_drop_obj(m_ctx, m_encrypt);
        pdf_drop_obj(m_ctx, m_id);
    }
    TrailerSecurityGuard(const TrailerSecurityGuard&) = delete;
    TrailerSecurityGuard& operator=(const TrailerSecurityGuard&) = delete;

private:
    void Restore(pdf_obj* trailer, pdf_obj* key, pdf_obj* value)
    {
        if (value)
            pdf_dict_put(m_ctx, trailer, key, value);
        else
            pdf_dict_del(m_ctx, trailer, key);
    }

    fz_context* m_ctx;
    pdf_document* m_doc;
    pdf_obj* m_encrypt;
    pdf_obj* m_id;
};

// Loads object num; false when MuPDF cannot read it (the entry stays as it was).
bool CanLoadObject(fz_context* ctx, pdf_document* doc, int num)
{
    fz_try(ctx)
    {
        pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num));
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

bool PutNullObject(fz_context* ctx, pdf_document* doc, int num)
{
    fz_try(ctx)
    {
        pdf_update_object(ctx, doc, num, PDF_NULL);
    }
    fz_catch(ctx)
    {
        return false;
    }
    return true;
}

// A catalogue whose page tree is missing or not a dictionary (lost with an unreadable object)
// gets an empty one: a file without pages is still a PDF file, and readers refuse a null tree.
void EnsurePageTree(fz_context* ctx, pdf_document* doc)
{
    fz_try(ctx)
    {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        if (pdf_is_dict(ctx, root) && !pdf_is_dict(ctx, pdf_dict_get(ctx, root, PDF_NAME(Pages)))) {
            pdf_obj* pages = pdf_add_new_dict(ctx, doc, 3);
            pdf_dict_put(ctx, pages, PDF_NAME(Type), PDF_NAME(Pages));
            pdf_dict_put_int(ctx, pages, PDF_NAME(Count), 0);
            pdf_dict_put_array(ctx, pages, PDF_NAME(Kids), 0);
            pdf_dict_put_drop(ctx, root, PDF_NAME(Pages), pages);
        }
    }
    fz_catch(ctx)
    {
    }
}

// Replaces every object MuPDF cannot read by null; answers how many there were.
int NullUnreadableObjects(fz_context* ctx, pdf_document* doc)
{
    int replaced = 0;
    // The length is read again each time: a failed read may repair the table, which changes it.
    for (int num = 1; num < pdf_xref_len(ctx, doc); ++num)
        if (!CanLoadObject(ctx, doc, num) && PutNullObject(ctx, doc, num))
            ++replaced;
    return replaced;
}

}  // namespace

void CreatorImpl::Release()
{
    delete this;
}

int CreatorImpl::Attach(IPD_Document* document, int flags)
{
    m_document = DocumentImpl::From(document);
    m_flags = flags;
    return m_document ? PD_OK : PD_ERROR;
}

void CreatorImpl::ClearSecurity()
{
    m_security = Security::Clear;
    m_ownerPassword.clear();
    m_userPassword.clear();
}

int CreatorImpl::SetEncryption(int permissions, const char* ownerPassword, const char* userPassword, int cipher,
                               int keyLength, int encryptMetadata)
{
    const int method = EncryptMethod(cipher, keyLength);
    const std::string user = userPassword ? userPassword : "";
    // An empty owner password opens the file with every right in every reader but MuPDF, open
    // password or not: the owner password is then the user password.
    const std::string owner = ownerPassword && *ownerPassword ? ownerPassword : user;
    // A longer password would be cut short silently and the file could not be opened with it.
    if (method == PDF_ENCRYPT_UNKNOWN || owner.size() >= kPasswordRoom || user.size() >= kPasswordRoom)
        return PD_ERROR;
    // A cipher whose files cannot say that the metadata is in clear is never asked to.
    if (!encryptMetadata && !ClearMetadataWriter::CanCarry(method))
        return PD_ERROR;
    m_security = Security::Encrypt;
    m_method = method;
    m_permissions = NormalisedPermissions(permissions);
    m_ownerPassword = owner;
    m_userPassword = user;
    m_encryptMetadata = encryptMetadata != 0;
    return PD_OK;
}

void CreatorImpl::NoteFailure(int reason, std::string message)
{
    m_failureReason = reason;
    m_failureMessage = std::move(message);
}

int CreatorImpl::Save(const char* path, IPD_Pause* pause, IPD_SaveProgress* progress)
{
    NoteFailure(PD_SAVE_FAILURE_NONE, "");
    const int status = Write(path, pause, progress);
    if (status != PD_SAVE_OK && status != PD_SAVE_CANCELLED && m_failureReason == PD_SAVE_FAILURE_NONE)
        NoteFailure(PD_SAVE_FAILURE_OTHER,
                    status == PD_SAVE_NO_DOCUMENT        ? "no document to save"
                        : status == PD_SAVE_BAD_SETTINGS ? "the save settings cannot be used"
                                                         : "the file cannot be written");
    return status;
}

int CreatorImpl::Write(const char* path, IPD_Pause* pause, IPD_SaveProgress* progress)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = m_document ? m_document->PdfDocument() : nullptr;
    if (!ctx || !doc)
        return PD_SAVE_NO_DOCUMENT;
    if (!path || !*path) {
        NoteFailure(PD_SAVE_FAILURE_OTHER, "no file name");
        return PD_SAVE_FILE_ERROR;
    }

    pdf_write_options options = pdf_default_write_options;
    const bool incremental = (m_flags & PD_CREATE_INCREMENTAL) != 0;
    if (incremental) {
        // Appending keeps the earlier bytes, so it cannot change the security or drop objects.
        if (m_security != Security::Keep || !doc->file || !pdf_can_be_saved_incrementally(ctx, doc))
            return PD_SAVE_BAD_SETTINGS;
        options.do_incremental = 1;
    } else {
        // Level 1 drops unused objects but keeps every number, so page handles stay valid.
        options.do_garbage = (m_flags & PD_CREATE_REMOVE_UNUSED) ? 1 : 0;
    }
    options.do_compress = (m_flags & PD_CREATE_COMPRESS) ? 1 : 0;
    options.do_compress_fonts = options.do_compress_images = (m_flags & PD_CREATE_COMPRESS_RESOURCES) ? 1 : 0;
    if (m_security == Security::Clear) {
        options.do_encrypt = PDF_ENCRYPT_NONE;
    } else if (m_security == Security::Encrypt) {
        options.do_encrypt = m_method;
        options.permissions = m_permissions;
        std::memcpy(options.opwd_utf8, m_ownerPassword.c_str(), m_ownerPassword.size() + 1);
        std::memcpy(options.upwd_utf8, m_userPassword.c_str(), m_userPassword.size() + 1);
    }

    // Fonts embedded for text that is gone again (typed, then undone) are not carried along.
    EmbeddedFontPruner::DropUnused(ctx, doc, m_document->Fonts());
    // Opening bounded the page count without reading the tree; what is written bears it out.
    MendPageTree(ctx, doc);
    if (!incremental)
        EnsurePageTree(ctx, doc);
    // The compact form runs an empty name into the token after it; the spaced-out form does not.
    options.do_pretty = WritesEmptyName(ctx, doc, incremental) ? 1 : 0;
    int status = WriteOnce(path, options, pause, progress);
    // A file that opens but that MuPDF's writer cannot write in one piece: objects it cannot read
    // (an entry pointing at garbage, lost in a repair of the cross-reference table) are written as
    // null, as every reader takes a reference it cannot resolve, and unused objects are dropped.
    // Appending cannot change what the earlier bytes hold, so an incremental save is not retried.
    if (status == PD_SAVE_WRITE_ERROR && !incremental) {
        const std::string firstFailure = m_failureMessage;
        NullUnreadableObjects(ctx, doc);
        EnsurePageTree(ctx, doc);
        options.do_garbage = std::max(options.do_garbage, 1);
        NoteFailure(PD_SAVE_FAILURE_NONE, "");
        status = WriteOnce(path, options, pause, progress);
        if (status == PD_SAVE_WRITE_ERROR)
            NoteFailure(PD_SAVE_FAILURE_OTHER, firstFailure);
    }
    if (status != PD_SAVE_OK)
        return status;
    if (m_security == Security::Encrypt)
        m_document->RememberWrittenPasswords(m_ownerPassword, m_userPassword);
    return PD_SAVE_OK;
}

int CreatorImpl::WriteOnce(const char* path, const pdf_write_options& options, IPD_Pause* pause,
                           IPD_SaveProgress* progress)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = m_document->PdfDocument();
    const bool incremental = options.do_incremental != 0;
    const int64_t expected = doc->file ? doc->file_size : 0;
    SaveOutput output(path, expected + 4096, pause, progress);
    if (!output.Open()) {
        NoteFailure(ReasonOf(output.Error()), output.ErrorMessage());
        return PD_SAVE_FILE_ERROR;
    }

    fz_output* out = nullptr;
    bool clearMetadata = false;
    bool writeFailed = false;
    fz_var(out);
    fz_var(clearMetadata);
    fz_var(writeFailed);
    std::optional<TrailerSecurityGuard> guard;
    if (m_security != Security::Keep)
        guard.emplace(ctx, doc);
    // A metadata stream kept in clear by its file is written as this save's security says.
    std::optional<ClearMetadataWriter::PlainDescription> plainMetadata;
    if (!incremental)
        plainMetadata.emplace(ctx, doc);
    fz_try(ctx)
    {
        out = output.NewFzOutput(ctx);
        if (incremental)
            CopyOriginal(ctx, doc, out);
        else
            clearMetadata = m_security == Security::Encrypt ? !m_encryptMetadata
                                                             : m_security == Security::Keep &&
                                                                   ClearMetadataWriter::KeepsMetadataInClear(ctx, doc);
        if (!clearMetadata)
            pdf_write_document(ctx, doc, out, &options);
    }
    fz_catch(ctx)
    {
        writeFailed = true;
        m_writeError = fz_caught_message(ctx);
    }
    if (clearMetadata && !writeFailed)
        writeFailed = !WriteMetadataInClear(out, options);
    if (!writeFailed) {
        fz_try(ctx)
        {
            fz_close_output(ctx, out);
        }
        fz_catch(ctx)
        {
            writeFailed = true;
            m_writeError = fz_caught_message(ctx);
        }
    }
    fz_drop_output(ctx, out);
    plainMetadata.reset();
    if (writeFailed) {
        if (output.Cancelled())
            return PD_SAVE_CANCELLED;
        // The file's own failure (a full disk) is the cause MuPDF's writer stopped for.
        if (output.Error() != 0) {
            NoteFailure(ReasonOf(output.Error()), output.ErrorMessage());
            return PD_SAVE_FILE_ERROR;
        }
        NoteFailure(PD_SAVE_FAILURE_OTHER, "cannot write the document: " + m_writeError);
        return PD_SAVE_WRITE_ERROR;
    }
    guard.reset();
    if (!output.Commit()) {
        if (output.Cancelled())
            return PD_SAVE_CANCELLED;
        NoteFailure(ReasonOf(output.Error()), output.ErrorMessage());
        return PD_SAVE_FILE_ERROR;
    }
    if (incremental && !m_document->ReadFromAppendedFile(output.FinalPath().c_str())) {
        NoteFailure(ReasonOf(errno), "cannot read back " + output.FinalPath());
        return PD_SAVE_FILE_ERROR;
    }
    return PD_SAVE_OK;
}

bool CreatorImpl::WriteMetadataInClear(fz_output* out, const pdf_write_options& options)
{
    fz_context* ctx = ThreadContext();
    ClearMetadataWriter writer(ctx, m_document->PdfDocument());
    try {
        if (m_security == Security::Encrypt)
            writer.WriteNew(out, options, m_method, m_permissions, m_ownerPassword, m_userPassword);
        else
            writer.WriteKept(out, options);
    } catch (const content::MuPdfError&) {
        m_writeError = fz_caught_message(ctx);
        return false;
    } catch (const std::exception& error) {
        m_writeError = error.what();
        return false;
    }
    return true;
}

}  // namespace orvend::engine

IPD_Creator* PDSDK_NewCreator()
{
    if (!orvend::engine::ThreadContext())
        return nullptr;
    return new orvend::engine::CreatorImpl();
}
