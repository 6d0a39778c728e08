#include "engine/ClearMetadataWriter.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/content/MuCall.h"

namespace orvend::engine {
namespace {

using content::MuCall;

// ISO 32000-1, 7.6.3.3: the bytes a password is padded with.
constexpr unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                        0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                        0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr int kAuthUser = 2;
constexpr int kAuthOwner = 4;

struct BufferDrop {
    fz_context* ctx;
    void operator()(fz_buffer* buffer) const { fz_drop_buffer(ctx, buffer); }
};
using BufferPtr = std::unique_ptr<fz_buffer, BufferDrop>;

struct DocumentDrop {
    fz_context* ctx;
    void operator()(pdf_document* doc) const { pdf_drop_document(ctx, doc); }
};
using DocumentPtr = std::unique_ptr<pdf_document, DocumentDrop>;

std::string_view BytesOf(fz_context* ctx, fz_buffer* buffer)
{
    unsigned char* data = nullptr;
    const size_t length = fz_buffer_storage(ctx, buffer, &data);
    return {reinterpret_cast<const char*>(data), length};
}

BufferPtr WriteToMemory(fz_context* ctx, pdf_document* doc, const pdf_write_options& options)
{
    BufferPtr buffer(nullptr, BufferDrop{ctx});
    MuCall(ctx, [&] { buffer.reset(fz_new_buffer(ctx, 64 * 1024)); });
    fz_output* out = nullptr;
    MuCall(ctx, [&] { out = fz_new_output_with_buffer(ctx, buffer.get()); });
    try {
        MuCall(ctx, [&] {
            pdf_write_document(ctx, doc, out, &options);
            fz_close_output(ctx, out);
        });
    } catch (...) {
        fz_drop_output(ctx, out);
        throw;
    }
    fz_drop_output(ctx, out);
    return buffer;
}

DocumentPtr OpenFromMemory(fz_context* ctx, fz_buffer* bytes)
{
    fz_stream* stream = nullptr;
    MuCall(ctx, [&] { stream = fz_open_buffer(ctx, bytes); });
    pdf_document* doc = nullptr;
    try {
        MuCall(ctx, [&] { doc = pdf_open_document_with_stream(ctx, stream); });
    } catch (...) {
        fz_drop_stream(ctx, stream);
        throw;
    }
    fz_drop_stream(ctx, stream);  // the document holds its own reference
    return DocumentPtr(doc, DocumentDrop{ctx});
}

// Every object parsed and every stream's stored bytes held in memory: a crypt given to the
// document afterwards encrypts them when they are written, and decrypts nothing when read.
void HoldInMemory(fz_context* ctx, pdf_document* doc)
{
    MuCall(ctx, [&] {
        const int count = pdf_xref_len(ctx, doc);
        for (int num = 1; num < count; ++num) {
            pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num));
            if (!pdf_obj_num_is_stream(ctx, doc, num))
                continue;
            fz_buffer* stored = pdf_load_raw_stream_number(ctx, doc, num);
            pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
            fz_drop_buffer(ctx, entry->stm_buf);
            entry->stm_buf = stored;
        }
    });
}

// The trailer's ID array, made (two random strings, as MuPDF's writer makes it) when missing.
pdf_obj* IdentityOf(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* trailer = pdf_trailer(ctx, doc);
    pdf_obj* id = pdf_dict_get(ctx, trailer, PDF_NAME(ID));
    if (pdf_is_array(ctx, id) && pdf_array_len(ctx, id) == 2 && pdf_is_string(ctx, pdf_array_get(ctx, id, 0)))
        return id;
    unsigned char random[32];
    fz_memrnd(ctx, random, sizeof random);
    id = pdf_dict_put_array(ctx, trailer, PDF_NAME(ID), 2);
    pdf_array_push_drop(ctx, id, pdf_new_string(ctx, reinterpret_cast<const char*>(random), 16));
    pdf_array_push_drop(ctx, id, pdf_new_string(ctx, reinterpret_cast<const char*>(random) + 16, 16));
    return id;
}

// The Encrypt dictionary MuPDF's writer makes for crypt (AES, revision 4 or 6), except for
// EncryptMetadata false. The entries that depend on it (U of revision 4, Perms of revision 6)
// are those of crypt until replaced.
pdf_obj* NewEncryptDictionary(fz_context* ctx, pdf_document* doc, pdf_crypt* crypt)
{
    const bool aes256 = pdf_crypt_revision(ctx, crypt) == 6;
    pdf_obj* dict = pdf_new_dict(ctx, doc, 12);
    fz_try(ctx)
    {
        pdf_dict_put_name(ctx, dict, PDF_NAME(Filter), "Standard");
        pdf_dict_put_int(ctx, dict, PDF_NAME(R), pdf_crypt_revision(ctx, crypt));
        pdf_dict_put_int(ctx, dict, PDF_NAME(V), pdf_crypt_version(ctx, crypt));
        pdf_dict_put_int(ctx, dict, PDF_NAME(Length), pdf_crypt_length(ctx, crypt));
        pdf_dict_put_int(ctx, dict, PDF_NAME(P), pdf_crypt_permissions(ctx, crypt));
        pdf_dict_put_bool(ctx, dict, PDF_NAME(EncryptMetadata), 0);
        pdf_dict_put_name(ctx, dict, PDF_NAME(StmF), "StdCF");
        pdf_dict_put_name(ctx, dict, PDF_NAME(StrF), "StdCF");
        pdf_obj* filters = pdf_dict_put_dict(ctx, dict, PDF_NAME(CF), 1);
        pdf_obj* standard = pdf_dict_put_dict(ctx, filters, PDF_NAME(StdCF), 3);
        pdf_dict_put_name(ctx, standard, PDF_NAME(AuthEvent), "DocOpen");
        pdf_dict_put_name(ctx, standard, PDF_NAME(CFM), aes256 ? "AESV3" : "AESV2");
        pdf_dict_put_int(ctx, standard, PDF_NAME(Length), aes256 ? 32 : 16);
        const size_t keyEntry = aes256 ? 48 : 32;
        pdf_dict_put_string(ctx, dict, PDF_NAME(O), reinterpret_cast<char*>(pdf_crypt_owner_password(ctx, crypt)),
                            keyEntry);
        pdf_dict_put_string(ctx, dict, PDF_NAME(U), reinterpret_cast<char*>(pdf_crypt_user_password(ctx, crypt)),
                            keyEntry);
        if (aes256) {
            pdf_dict_put_string(ctx, dict, PDF_NAME(OE),
                                reinterpret_cast<char*>(pdf_crypt_owner_encryption(ctx, crypt)), 32);
            pdf_dict_put_string(ctx, dict, PDF_NAME(UE), reinterpret_cast<char*>(pdf_crypt_user_encryption(ctx, crypt)),
                                32);
        }
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, dict);
        fz_rethrow(ctx);
    }
    return dict;
}

// ISO 32000-1 algorithm 5 (revisions 3 and 4): the U entry that the file key answers.
void PutUserEntry(fz_context* ctx, pdf_obj* dict, const unsigned char key[16], pdf_obj* firstId)
{
    unsigned char digest[16];
    fz_md5 md5;
    fz_md5_init(&md5);
    fz_md5_update(&md5, kPadding, sizeof kPadding);
    fz_md5_update(&md5, reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, firstId)),
                  pdf_to_str_len(ctx, firstId));
    fz_md5_final(&md5, digest);
    unsigned char entry[32];
    fz_arc4 arc4;
    fz_arc4_init(&arc4, key, 16);
    fz_arc4_encrypt(&arc4, entry, digest, 16);
    for (unsigned char round = 1; round <= 19; ++round) {
        unsigned char roundKey[16];
        for (int i = 0; i < 16; ++i)
            roundKey[i] = key[i] ^ round;
        fz_arc4_init(&arc4, roundKey, 16);
        fz_arc4_encrypt(&arc4, entry, entry, 16);
    }
    std::memcpy(entry + 16, kPadding, 16);  // arbitrary padding, as MuPDF writes it
    pdf_dict_put_string(ctx, dict, PDF_NAME(U), reinterpret_cast<char*>(entry), sizeof entry);
}

// ISO 32000-2 algorithm 10 (revision 6): the Perms entry, P and the EncryptMetadata choice
// ('F') enciphered with the file key.
void PutPermsEntry(fz_context* ctx, pdf_obj* dict, const unsigned char key[32], int permissions)
{
    const auto word = static_cast<uint32_t>(permissions);
    unsigned char block[16] = {static_cast<unsigned char>(word),
                               static_cast<unsigned char>(word >> 8),
                               static_cast<unsigned char>(word >> 16),
                               static_cast<unsigned char>(word >> 24),
                               0xFF, 0xFF, 0xFF, 0xFF, 'F', 'a', 'd', 'b'};
    fz_memrnd(ctx, block + 12, 4);
    fz_aes aes;
    if (fz_aes_setkey_enc(&aes, key, 256))
        fz_throw(ctx, FZ_ERROR_GENERIC, "AES key init failed");
    unsigned char iv[16] = {};
    unsigned char entry[16];
    fz_aes_crypt_cbc(&aes, FZ_AES_ENCRYPT, 16, iv, block, entry);
    pdf_dict_put_string(ctx, dict, PDF_NAME(Perms), reinterpret_cast<char*>(entry), sizeof entry);
}

// The crypt of dict, given to doc (replacing any it had).
void GiveCrypt(fz_context* ctx, pdf_document* doc, pdf_obj* dict, pdf_obj* id)
{
    pdf_crypt* crypt = pdf_new_crypt(ctx, dict, id);
    pdf_drop_crypt(ctx, doc->crypt);
    doc->crypt = crypt;
}

// Gives the document, whose objects are held in memory, the security asked for with the
// metadata left in clear. Throws unless both passwords open the result.
void GiveSecurity(fz_context* ctx, pdf_document* doc, int method, int permissions, const char* owner,
                  const char* user)
{
    pdf_obj* id = IdentityOf(ctx, doc);
    pdf_obj* firstId = pdf_array_get(ctx, id, 0);
    pdf_crypt* model = pdf_new_encrypt(ctx, owner, user, firstId, permissions, method);
    pdf_obj* dict = nullptr;
    fz_var(dict);
    fz_try(ctx)
    {
        dict = NewEncryptDictionary(ctx, doc, model);
        if (pdf_crypt_revision(ctx, model) == 4) {
            // The AES-128 file key depends on EncryptMetadata, O does not. Authenticating the
            // owner password leads MuPDF through O to the user password and the file key of this
            // dictionary (the check against the stale U fails, the key stays).
            GiveCrypt(ctx, doc, dict, id);
            pdf_authenticate_password(ctx, doc, owner);
            PutUserEntry(ctx, dict, pdf_crypt_key(ctx, doc->crypt), firstId);
        } else {
            // The AES-256 file key is random and stands apart from EncryptMetadata; Perms repeats it.
            PutPermsEntry(ctx, dict, pdf_crypt_key(ctx, model), pdf_crypt_permissions(ctx, model));
        }
        GiveCrypt(ctx, doc, dict, id);
        pdf_dict_put(ctx, pdf_trailer(ctx, doc), PDF_NAME(Encrypt), dict);
        if (!(pdf_authenticate_password(ctx, doc, user) & kAuthUser) ||
            !(pdf_authenticate_password(ctx, doc, owner) & kAuthOwner))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the encryption dictionary does not open with its passwords");
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, dict);
        pdf_drop_crypt(ctx, model);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// Where an object lies in a file MuPDF's writer wrote: its cross-reference table (one table,
// entries of 20 bytes, "%010lu %05d n \n") and the startxref that names it.
struct WrittenLayout {
    size_t xrefAt = 0;
    size_t startxrefAt = 0;
    struct Entry {
        size_t fieldAt;  // where its 10-digit offset is written
        size_t offset;
        int generation;
        bool inUse;
    };
    std::vector<Entry> entries;  // by object number
};

size_t ReadNumber(std::string_view text, size_t* at)
{
    while (*at < text.size() && std::isspace(static_cast<unsigned char>(text[*at])))
        ++*at;
    size_t value = 0;
    const size_t start = *at;
    while (*at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at])))
        value = value * 10 + size_t(text[(*at)++] - '0');
    if (*at == start)
        throw std::runtime_error("no number in the written cross-reference table");
    return value;
}

WrittenLayout LayoutOf(std::string_view file)
{
    WrittenLayout layout;
    layout.startxrefAt = file.rfind("startxref");
    if (layout.startxrefAt == std::string_view::npos)
        throw std::runtime_error("no startxref in the written file");
    size_t at = layout.startxrefAt + 9;
    layout.xrefAt = ReadNumber(file, &at);
    if (file.substr(layout.xrefAt, 4) != "xref")
        throw std::runtime_error("no cross-reference table where startxref points");
    at = layout.xrefAt + 4;
    for (;;) {
        size_t look = at;
        while (look < file.size() && std::isspace(static_cast<unsigned char>(file[look])))
            ++look;
        if (look >= file.size() || !std::isdigit(static_cast<unsigned char>(file[look])))
            break;
        const size_t first = ReadNumber(file, &at);
        const size_t count = ReadNumber(file, &at);
        while (at < file.size() && (file[at] == '\r' || file[at] == '\n' || file[at] == ' '))
            ++at;
        if (first != layout.entries.size() || at + count * 20 > layout.startxrefAt)
            throw std::runtime_error("unexpected cross-reference table in the written file");
        for (size_t i = 0; i < count; ++i, at += 20) {
            size_t field = at;
            const size_t offset = ReadNumber(file, &field);
            const int generation = int(ReadNumber(file, &field));
            layout.entries.push_back({at, offset, generation, file[at + 17] == 'n'});
        }
    }
    return layout;
}

// The file with object num replaced by `object` (a whole "num gen obj ... endobj"), the
// offsets of the objects after it and of the cross-reference table moved along.
std::string ReplaceObject(std::string_view file, int num, const std::string& objectHead,
                          std::string_view objectBody)
{
    WrittenLayout layout = LayoutOf(file);
    if (num <= 0 || size_t(num) >= layout.entries.size() || !layout.entries[num].inUse)
        throw std::runtime_error("the metadata stream is not in the written file");
    const size_t start = layout.entries[num].offset;
    size_t end = layout.xrefAt;
    for (const WrittenLayout::Entry& entry : layout.entries)
        if (entry.inUse && entry.offset > start && entry.offset < end)
            end = entry.offset;
    const std::string expected = std::to_string(num) + " ";
    if (start >= end || file.substr(start, expected.size()) != expected)
        throw std::runtime_error("the metadata stream is not where the written file says");
    const int64_t delta = int64_t(objectHead.size() + objectBody.size()) - int64_t(end - start);

    std::string result;
    result.reserve(size_t(int64_t(file.size()) + delta + 32));
    result.append(file.substr(0, start)).append(objectHead).append(objectBody);
    result.append(file.substr(end, layout.xrefAt - end));
    std::string table(file.substr(layout.xrefAt, layout.startxrefAt - layout.xrefAt));
    for (const WrittenLayout::Entry& entry : layout.entries) {
        if (!entry.inUse || entry.offset <= start)
            continue;
        char field[11];
        std::snprintf(field, sizeof field, "%010llu", static_cast<unsigned long long>(int64_t(entry.offset) + delta));
        table.replace(entry.fieldAt - layout.xrefAt, 10, field, 10);
    }
    result.append(table);
    result.append("startxref\n").append(std::to_string(int64_t(layout.xrefAt) + delta)).append("\n%%EOF\n");
    return result;
}

// The Identity crypt filter first in the stream's filters: readers that do not look at
// EncryptMetadata (Poppler, MuPDF) also take the stored bytes as they are.
void MarkIdentityCrypt(fz_context* ctx, pdf_obj* dict)
{
    pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
    if (pdf_name_eq(ctx, filter, PDF_NAME(Crypt)) ||
        (pdf_is_array(ctx, filter) && pdf_name_eq(ctx, pdf_array_get(ctx, filter, 0), PDF_NAME(Crypt))))
        return;
    pdf_obj* params = pdf_dict_get(ctx, dict, PDF_NAME(DecodeParms));
    pdf_obj* filters = pdf_new_array(ctx, pdf_get_bound_document(ctx, dict), 2);
    pdf_obj* allParams = nullptr;
    fz_var(allParams);
    fz_try(ctx)
    {
        allParams = pdf_new_array(ctx, pdf_get_bound_document(ctx, dict), 2);
        pdf_array_push(ctx, filters, PDF_NAME(Crypt));
        pdf_obj* identity = pdf_array_push_dict(ctx, allParams, 1);
        pdf_dict_put(ctx, identity, PDF_NAME(Name), PDF_NAME(Identity));
        // The stream's own filters and their parameters follow, in their order.
        const int count = pdf_is_array(ctx, filter) ? pdf_array_len(ctx, filter) : (filter ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            pdf_array_push(ctx, filters, pdf_is_array(ctx, filter) ? pdf_array_get(ctx, filter, i) : filter);
            pdf_obj* param = pdf_is_array(ctx, params) ? pdf_array_get(ctx, params, i) : (i == 0 ? params : nullptr);
            pdf_array_push(ctx, allParams, param ? param : PDF_NULL);
        }
        pdf_dict_put(ctx, dict, PDF_NAME(Filter), filters);
        pdf_dict_put(ctx, dict, PDF_NAME(DecodeParms), allParams);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, filters);
        pdf_drop_obj(ctx, allParams);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// Writes `written` (made from doc with the same object numbers) to out with doc's catalogue
// metadata stream in clear: its dictionary as it is, its stored bytes unencrypted.
void PutMetadataInClear(fz_context* ctx, pdf_document* doc, fz_buffer* written, fz_output* out)
{
    pdf_obj* metadata = nullptr;
    MuCall(ctx, [&] { metadata = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Metadata"); });
    const std::string_view file = BytesOf(ctx, written);
    const int num = pdf_to_num(ctx, metadata);
    bool stream = false;
    MuCall(ctx, [&] { stream = num > 0 && pdf_is_stream(ctx, metadata); });
    if (!stream) {
        MuCall(ctx, [&] { fz_write_data(ctx, out, file.data(), file.size()); });
        return;
    }
    BufferPtr stored(nullptr, BufferDrop{ctx});
    BufferPtr head(nullptr, BufferDrop{ctx});
    MuCall(ctx, [&] { stored.reset(pdf_load_raw_stream_number(ctx, doc, num)); });
    const std::string_view body = BytesOf(ctx, stored.get());
    const int generation = LayoutOf(file).entries.at(size_t(num)).generation;
    MuCall(ctx, [&] {
        pdf_obj* dict = pdf_copy_dict(ctx, metadata);
        fz_output* text = nullptr;
        fz_var(text);
        fz_try(ctx)
        {
            pdf_dict_put_int(ctx, dict, PDF_NAME(Length), int64_t(body.size()));
            MarkIdentityCrypt(ctx, dict);
            head.reset(fz_new_buffer(ctx, 256));
            text = fz_new_output_with_buffer(ctx, head.get());
            fz_write_printf(ctx, text, "%d %d obj\n", num, generation);
            pdf_print_obj(ctx, text, dict, 1, 0);
            fz_write_string(ctx, text, "\nstream\n");
            fz_close_output(ctx, text);
        }
        fz_always(ctx)
        {
            fz_drop_output(ctx, text);
            pdf_drop_obj(ctx, dict);
        }
        fz_catch(ctx)
        {
            fz_rethrow(ctx);
        }
    });
    std::string object(BytesOf(ctx, head.get()));
    const std::string whole =
        ReplaceObject(file, num, object, std::string(body).append("\nendstream\nendobj\n\n"));
    MuCall(ctx, [&] { fz_write_data(ctx, out, whole.data(), whole.size()); });
}

}  // namespace

bool ClearMetadataWriter::CanCarry(int method)
{
    return method == PDF_ENCRYPT_AES_128 || method == PDF_ENCRYPT_AES_256;
}

bool ClearMetadataWriter::KeepsMetadataInClear(fz_context* ctx, pdf_document* doc)
{
    return doc && doc->crypt && pdf_crypt_version(ctx, doc->crypt) >= 4 && !pdf_crypt_encrypt_metadata(ctx, doc->crypt);
}

void ClearMetadataWriter::WriteNew(fz_output* out, const pdf_write_options& options, int method, int permissions,
                                   const std::string& ownerPassword, const std::string& userPassword)
{
    if (!CanCarry(method))
        throw std::invalid_argument("this cipher cannot leave the metadata in clear");
    pdf_write_options plain = options;
    plain.do_encrypt = PDF_ENCRYPT_NONE;
    const BufferPtr unencrypted = WriteToMemory(m_ctx, m_doc, plain);
    const DocumentPtr copy = OpenFromMemory(m_ctx, unencrypted.get());
    HoldInMemory(m_ctx, copy.get());
    MuCall(m_ctx, [&] {
        GiveSecurity(m_ctx, copy.get(), method, permissions, ownerPassword.c_str(), userPassword.c_str());
    });
    // The copy is already compressed and collected; its numbers and its identity stay.
    pdf_write_options encrypting = pdf_default_write_options;
    encrypting.do_encrypt = PDF_ENCRYPT_KEEP;
    encrypting.dont_regenerate_id = 1;
    const BufferPtr encrypted = WriteToMemory(m_ctx, copy.get(), encrypting);
    PutMetadataInClear(m_ctx, copy.get(), encrypted.get(), out);
}

void ClearMetadataWriter::WriteKept(fz_output* out, const pdf_write_options& options)
{
    const BufferPtr encrypted = WriteToMemory(m_ctx, m_doc, options);
    PutMetadataInClear(m_ctx, m_doc, encrypted.get(), out);
}

ClearMetadataWriter::PlainDescription::PlainDescription(fz_context* ctx, pdf_document* doc) : m_ctx(ctx)
{
    if (!KeepsMetadataInClear(ctx, doc))
        return;
    fz_try(ctx)
    {
        pdf_obj* dict = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Metadata");
        pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
        const bool crypt = pdf_name_eq(ctx, filter, PDF_NAME(Crypt)) ||
                           (pdf_is_array(ctx, filter) && pdf_name_eq(ctx, pdf_array_get(ctx, filter, 0), PDF_NAME(Crypt)));
        if (crypt && pdf_is_stream(ctx, dict)) {
            m_dict = pdf_keep_obj(ctx, dict);
            m_filter = pdf_keep_obj(ctx, filter);
            m_params = pdf_keep_obj(ctx, pdf_dict_get(ctx, dict, PDF_NAME(DecodeParms)));
            // The filters after the crypt filter, with their parameters, describe the stored bytes.
            if (pdf_is_array(ctx, filter) && pdf_array_len(ctx, filter) > 1) {
                pdf_obj* rest = pdf_dict_put_array(ctx, dict, PDF_NAME(Filter), 1);
                pdf_obj* restParams = pdf_dict_put_array(ctx, dict, PDF_NAME(DecodeParms), 1);
                for (int i = 1; i < pdf_array_len(ctx, filter); ++i) {
                    pdf_array_push(ctx, rest, pdf_array_get(ctx, filter, i));
                    pdf_obj* param = pdf_array_get(ctx, m_params, i);
                    pdf_array_push(ctx, restParams, param ? param : PDF_NULL);
                }
            } else {
                pdf_dict_del(ctx, dict, PDF_NAME(Filter));
                pdf_dict_del(ctx, dict, PDF_NAME(DecodeParms));
            }
        }
    }
    fz_catch(ctx)
    {
    }
}

ClearMetadataWriter::PlainDescription::~PlainDescription()
{
    if (!m_dict)
        return;
    fz_try(m_ctx)
    {
        pdf_dict_put(m_ctx, m_dict, PDF_NAME(Filter), m_filter);
        if (m_params)
            pdf_dict_put(m_ctx, m_dict, PDF_NAME(DecodeParms), m_params);
        else
            pdf_dict_del(m_ctx, m_dict, PDF_NAME(DecodeParms));
    }
    fz_catch(m_ctx)
    {
    }
    pdf_drop_obj(m_ctx, m_dict);
    pdf_drop_obj(m_ctx, m_filter);
    pdf_drop_obj(m_ctx, m_params);
}

void ClearMetadataWriter::ReadInClear(fz_context* ctx, pdf_document* doc)
{
    if (!KeepsMetadataInClear(ctx, doc))
        return;
    pdf_crypt* crypt = doc->crypt;
    fz_try(ctx)
    {
        pdf_obj* metadata = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Metadata");
        const int num = pdf_to_num(ctx, metadata);
        if (num > 0 && pdf_is_stream(ctx, metadata)) {
            // Read without the crypt: the stored bytes are the stream's own.
            doc->crypt = nullptr;
            fz_buffer* stored = pdf_load_raw_stream_number(ctx, doc, num);
            doc->crypt = crypt;
            pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
            fz_drop_buffer(ctx, entry->stm_buf);
            entry->stm_buf = stored;
        }
    }
    fz_always(ctx)
    {
        doc->crypt = crypt;
    }
    fz_catch(ctx)
    {
        // A metadata stream that cannot be read stays as MuPDF reads it.
    }
}

}  // namespace orvend::engine
