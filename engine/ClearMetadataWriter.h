#pragma once
// Internal to the engine: encrypted files whose document metadata stays readable without the
// password (/EncryptMetadata false), so that search tools and file managers still find the
// title and author of a protected file.
//
// MuPDF 1.21 cannot write them by itself: pdf_new_encrypt always sets EncryptMetadata true
// (which also enters the AES-128 file key and the AES-256 Perms entry), and its writer encrypts
// every stream. So the document is written without encryption into memory, read back, given an
// Encrypt dictionary made here (the keys of pdf_new_encrypt, with the key and Perms that
// EncryptMetadata false asks for), written again with that security, and the catalogue's
// metadata stream is then put back in clear in the written bytes. Reading MuPDF also decrypts
// a metadata stream that the file keeps in clear: ReadInClear takes the stored bytes instead.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>

namespace orvend::engine {

class ClearMetadataWriter {
public:
    ClearMetadataWriter(fz_context* ctx, pdf_document* doc) : m_ctx(ctx), m_doc(doc) {}

    // Whether files encrypted with the PDF_ENCRYPT_* method can keep their metadata in clear:
    // only the crypt-filter handlers (AES-128 with revision 4, AES-256); RC4 as MuPDF writes it
    // (revisions 2 and 3) has no EncryptMetadata entry.
    static bool CanCarry(int method);

    // Writes the document with options (their compression and garbage collection), encrypted
    // with method, the P word and the UTF-8 passwords, the metadata in clear. Throws on failure.
    void WriteNew(fz_output* out, const pdf_write_options& options, int method, int permissions,
                  const std::string& ownerPassword, const std::string& userPassword);

    // Writes the document with its own security, which keeps the metadata in clear. Throws.
    void WriteKept(fz_output* out, const pdf_write_options& options);

    // After a document opened: when its security keeps the metadata in clear, the catalogue's
    // metadata stream is read as stored instead of decrypted. Never throws.
    static void ReadInClear(fz_context* ctx, pdf_document* doc);

    // Whether the document's own security keeps the metadata in clear.
    static bool KeepsMetadataInClear(fz_context* ctx, pdf_document* doc);

    // While it lives, the document's metadata stream is described without the Identity crypt
    // filter that keeps it in clear in its file, so that MuPDF's writer writes it as the output's
    // security says (plain, encrypted, or put in clear again by WriteNew and WriteKept).
    class PlainDescription {
    public:
        PlainDescription(fz_context* ctx, pdf_document* doc);
        ~PlainDescription();
        PlainDescription(const PlainDescription&) = delete;
        PlainDescription& operator=(const PlainDescription&) = delete;

    private:
        fz_context* m_ctx;
        pdf_obj* m_dict = nullptr;  // the metadata stream's dictionary while changed
        pdf_obj* m_filter = nullptr;
        pdf_obj* m_params = nullptr;
    };

private:
    fz_context* m_ctx;
    pdf_document* m_doc;
};

}  // namespace orvend::engine
