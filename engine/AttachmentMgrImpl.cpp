/*
 * Lists, reads, adds and deletes the files attached to a PDF, both those in the document's
 * embedded file tree and those held by file attachment annotations. ReadList fills m_items once,
 * on first use, with tree keys or object numbers instead of object pointers. Later calls turn an
 * index into an Item and open an Access, which looks the entry up anew in the document and holds
 * it until the call ends. Adding and deleting change the document first and m_items only after
 * that succeeded, so the two stay in step. Returned strings live in members and last until the
 * same getter runs again.
 */
#include "engine/AttachmentMgrImpl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/DocumentImpl.h"
#include "engine/EmbeddedFileTree.h"
#include "engine/EngineContext.h"
#include "engine/PageDictionary.h"

namespace orvend::engine {
namespace {

// The stream of an embedded file: /EF's entry for the same key as the name the file goes by.
pdf_obj* EmbeddedStream(fz_context* ctx, pdf_obj* fileSpec)
{
    // The first key with a stream wins, UF before F and the older platform keys. The result is
    // borrowed from the file entry, so it must not be dropped or used after the Access is gone. An
    // entry that is a plain string has no /EF and gives null.
    pdf_obj* ef = pdf_dict_get(ctx, fileSpec, PDF_NAME(EF));
    for (pdf_obj* key : {PDF_NAME(UF), PDF_NAME(F), PDF_NAME(Unix), PDF_NAME(Mac), PDF_NAME(DOS)})
        if (pdf_is_stream(ctx, pdf_dict_get(ctx, ef, key)))
            return pdf_dict_get(ctx, ef, key);
    return nullptr;
}

// The name an attachment's file entry gives (the entry is a dictionary, or a plain string naming
// the file); null when it has none. Borrowed from the object.
const char* FileSpecName(fz_context* ctx, pdf_obj* fileSpec)
{
    if (pdf_is_string(ctx, fileSpec))
        return pdf_to_text_string(ctx, fileSpec);
    // Same key order as EmbeddedStream, but the two choose separately: the name may come from UF
    // while the stream sits under F.
    for (pdf_obj* key : {PDF_NAME(UF), PDF_NAME(F), PDF_NAME(Unix), PDF_NAME(Mac), PDF_NAME(DOS)})
        if (pdf_is_string(ctx, pdf_dict_get(ctx, fileSpec, key)))
            return pdf_dict_get_text_string(ctx, fileSpec, key);
    return nullptr;
}

// "/home/docs/plan.pdf" gives "plan.pdf"; a path without a slash is returned whole.
std::string BaseNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// name, or name with " (2)", " (3)", ... before its extension: the first that no entry has.
std::string UniqueKey(const EmbeddedFileTree& tree, const std::string& name)
{
    if (!tree.HasText(name))
        return name;
    const size_t dot = name.rfind('.');
    // A dot in first place starts a hidden file's name, not an extension: ".profile" becomes
    // ".profile (2)", while "a.tar.gz" becomes "a.tar (2).gz".
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    // Equal lengths mean that nothing was split off.
    const std::string extension = stem.size() == name.size() ? "" : name.substr(dot);
    for (int n = 2;; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
        if (!tree.HasText(candidate))
            return candidate;
    }
}

// False for a null path, a missing file, a directory or a pipe; stat follows symbolic links, so a
// link to a regular file passes.
bool IsRegularFile(const char* path)
{
    struct stat info {};
    return path && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// The file entry of one attachment (and its annotation) for the length of one call,
// looked up in the document's current objects.
class AttachmentMgrImpl::Access {
public:
    // Each early way out leaves fileSpec null, and that is what callers test through operator
    // bool. They must do so before using ctx or doc, either of which may be null.
    Access(DocumentImpl* document, const Item* item) : ctx(ThreadContext())
    {
        doc = document ? document->PdfDocument() : nullptr;
        if (!ctx || !doc || !item)
            return;
        if (item->IsAnnotation()) {
            FindAnnotation(*item);
        } else {
            EmbeddedFileTree tree(ctx, doc);
            tree.Read();
            // Takes its own reference, because the tree goes out of scope at the end of this block
            // while fileSpec is needed for the whole call.
            if (const EmbeddedFileTree::Entry* entry = tree.Find(item->key))
                fileSpec = pdf_keep_obj(ctx, entry->value);
        }
    }
    // Dropping null does nothing, so this also fits a lookup that found no entry.
    ~Access()
    {
        pdf_drop_obj(ctx, fileSpec);
        pdf_drop_obj(ctx, annot);
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    explicit operator bool() const { return fileSpec != nullptr; }

    fz_context* ctx;
    pdf_document* doc = nullptr;
    pdf_obj* fileSpec = nullptr;
    pdf_obj* annot = nullptr;

private:
    void FindAnnotation(const Item& item)
    {
        fz_try(ctx)
        {
            // The number was noted when the list was read; it is checked against the current
            // object table before a reference is made from it.
            if (item.annot < pdf_xref_len(ctx, doc)) {
                annot = pdf_new_indirect(ctx, doc, item.annot, 0);
                // The object under that number may have become something else since, so its kind
                // is checked again.
                if (pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(FileAttachment)))
                    fileSpec = pdf_keep_obj(ctx, pdf_dict_get(ctx, annot, PDF_NAME(FS)));
            }
        }
        fz_catch(ctx)
        {
            pdf_drop_obj(ctx, fileSpec);
            fileSpec = nullptr;
        }
    }
};

void AttachmentMgrImpl::Release()
{
    delete this;
}

// Puts the tree's files first and the annotations' files after them in page order; the indexes
// callers use are positions in this order.
void AttachmentMgrImpl::ReadList()
{
    m_items.clear();
    // Set before anything can fail, so a failed read leaves an empty or partial list that is not
    // retried until CountAttachments is asked to reread.
    m_read = true;
    fz_context* ctx = ThreadContext();
    pdf_document* doc = m_document ? m_document->PdfDocument() : nullptr;
    if (!ctx || !doc)
        return;
    EmbeddedFileTree tree(ctx, doc);
    tree.Read();
    for (const EmbeddedFileTree::Entry& entry : tree.Entries()) {
        bool embedded = false;
        fz_var(embedded);
        // One try for each entry: a damaged one is left out and the rest are still listed.
        fz_try(ctx)
        {
            embedded = pdf_is_embedded_file(ctx, entry.value);
        }
        fz_catch(ctx)
        {
            embedded = false;
        }
        if (embedded) {
            Item item;
            item.key = entry.bytes;
            item.keyText = entry.text;
            m_items.push_back(item);
        }
    }
    // The annotations' files, page by page; only the page dictionaries are read.
    fz_try(ctx)
    {
        const int pages = pdf_count_pages(ctx, doc);
        for (int i = 0; i < pages; ++i) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, doc, i);
            pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
            for (int k = 0; k < pdf_array_len(ctx, annots); ++k) {
                pdf_obj* annot = pdf_array_get(ctx, annots, k);
                // An annotation written directly in the array has no object number to find it by
                // later, so it is not listed.
                if (pdf_is_indirect(ctx, annot) &&
                    pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(FileAttachment)) &&
                    pdf_dict_get(ctx, annot, PDF_NAME(FS))) {
                    m_items.emplace_back();
                    m_items.back().annot = pdf_to_num(ctx, annot);
                    m_items.back().page = pdf_to_num(ctx, page);
                }
            }
        }
    }
    fz_catch(ctx)
    {
        // The pages read before the damage are listed.
    }
}

// Reads the list on first use. The pointer is into m_items and holds only until the list is
// reread, grown or shortened.
AttachmentMgrImpl::Item* AttachmentMgrImpl::ItemAt(int index)
{
    if (!m_read)
        ReadList();
    return index >= 0 && index < static_cast<int>(m_items.size()) ? &m_items[index] : nullptr;
}

// A nonzero reread discards the list and builds it again, so indexes handed out earlier may then
// mean other files.
int AttachmentMgrImpl::CountAttachments(int reread)
{
    if (reread || !m_read)
        ReadList();
    return static_cast<int>(m_items.size());
}

const char* AttachmentMgrImpl::GetFileName(int index)
{
    m_name.clear();
    const Item* item = ItemAt(index);
    Access a(m_document, item);
    if (!a)
        return m_name.c_str();
    const char* name = nullptr;
    fz_var(name);
    fz_try(a.ctx)
    {
        // The text is borrowed from the file entry; it must be copied into m_name while a still
        // holds that entry.
        name = FileSpecName(a.ctx, a.fileSpec);
    }
    fz_catch(a.ctx)
    {
        name = nullptr;
    }
    // A document-level file without a name of its own goes by its tree key. An annotation's file
    // has no key text, so its name is then empty.
    m_name = name && *name ? name : item->keyText;
    return m_name.c_str();
}

const char* AttachmentMgrImpl::GetDescription(int index)
{
    m_description.clear();
    Access a(m_document, ItemAt(index));
    if (!a)
        return m_description.c_str();
    const char* text = nullptr;
    fz_var(text);
    fz_try(a.ctx)
    {
        text = pdf_dict_get_text_string(a.ctx, a.fileSpec, PDF_NAME(Desc));
    }
    fz_catch(a.ctx)
    {
        text = nullptr;
    }
    m_description = text ? text : "";
    return m_description.c_str();
}

// Reads one text value from the stream's /Params into out, which the caller picks so that each
// getter keeps its own string. A missing stream, /Params or key all end as an empty string, since
// MuPDF's lookups on null give null.
const char* AttachmentMgrImpl::ParamText(int index, pdf_obj* key, std::string& out)
{
    out.clear();
    Access a(m_document, ItemAt(index));
    if (!a)
        return out.c_str();
    const char* text = nullptr;
    fz_var(text);
    fz_try(a.ctx)
    {
        pdf_obj* params = pdf_dict_get(a.ctx, EmbeddedStream(a.ctx, a.fileSpec), PDF_NAME(Params));
        text = pdf_dict_get_text_string(a.ctx, params, key);
    }
    fz_catch(a.ctx)
    {
        text = nullptr;
    }
    out = text ? text : "";
    return out.c_str();
}

const char* AttachmentMgrImpl::GetDateString(int index)
{
    // An empty modification date falls through to the creation date, which then overwrites m_date.
    if (*ParamText(index, PDF_NAME(ModDate), m_date))
        return m_date.c_str();
    return ParamText(index, PDF_NAME(CreationDate), m_date);
}

const char* AttachmentMgrImpl::GetCreationDateString(int index)
{
    return ParamText(index, PDF_NAME(CreationDate), m_creationDate);
}

// Gives the stream decoded. The buffer belongs to the caller, who must drop it.
fz_buffer* AttachmentMgrImpl::LoadData(int index)
{
    Access a(m_document, ItemAt(index));
    if (!a)
        return nullptr;
    fz_buffer* data = nullptr;
    fz_var(data);
    fz_try(a.ctx)
    {
        pdf_obj* stream = EmbeddedStream(a.ctx, a.fileSpec);
        if (stream)
            data = pdf_load_stream(a.ctx, stream);
    }
    fz_catch(a.ctx)
    {
        data = nullptr;
    }
    return data;
}

int64_t AttachmentMgrImpl::GetDataSize(int index)
{
    Item* item = ItemAt(index);
    if (!item)
        return -1;
    // The size the file claims (/Params /Size) may be anything: the data is read once to know.
    if (item->size == -2) {
        fz_buffer* data = LoadData(index);
        item->size = data ? static_cast<int64_t>(data->len) : -1;
        fz_drop_buffer(ThreadContext(), data);
    }
    return item->size;
}

// Copies from the start of the file on every call and returns the number of bytes copied: with 10
// bytes of data, a size of 4 gives 4 and a size of 50 gives 10. There is no offset, and each call
// loads the whole file.
int64_t AttachmentMgrImpl::ReadData(int index, void* buffer, int64_t size)
{
    if (!buffer || size < 0)
        return PD_ERROR;
    fz_buffer* data = LoadData(index);
    if (!data)
        return PD_ERROR;
    const int64_t count = std::min<int64_t>(size, static_cast<int64_t>(data->len));
    std::memcpy(buffer, data->data, static_cast<size_t>(count));
    fz_drop_buffer(ThreadContext(), data);
    return count;
}

int AttachmentMgrImpl::SaveToFile(int index, const char* path)
{
    if (!path || !*path)
        return PD_ERROR;
    // Loaded before the target is opened, so an attachment that cannot be read does not empty a
    // file already at path.
    fz_buffer* data = LoadData(index);
    if (!data)
        return PD_ERROR;
    bool written = false;
    if (FILE* file = std::fopen(path, "wb")) {
        written = std::fwrite(data->data, 1, data->len, file) == data->len;
        // fclose stands first so that it runs even after a short write. It also flushes the last
        // bytes, so a full disk may show only here.
        written = std::fclose(file) == 0 && written;
        if (!written)
            std::remove(path);
    }
    fz_drop_buffer(ThreadContext(), data);
    return written ? PD_OK : PD_ERROR;
}

// Looks the page up by object number, so the answer follows pages being moved or inserted. A
// document-level file has no page and gives -1.
int AttachmentMgrImpl::GetPageIndex(int index)
{
    const Item* item = ItemAt(index);
    fz_context* ctx = ThreadContext();
    pdf_document* doc = m_document ? m_document->PdfDocument() : nullptr;
    if (!item || !item->IsAnnotation() || !ctx || !doc)
        return -1;
    int page = -1;
    fz_var(page);
    fz_try(ctx)
    {
        if (item->page < pdf_xref_len(ctx, doc)) {
            pdf_obj* ref = pdf_new_indirect(ctx, doc, item->page, 0);
            // The inner try exists to drop ref; the error then goes on to the outer one, which
            // turns it into -1.
            fz_try(ctx)
            {
                page = pdf_lookup_page_number(ctx, doc, ref);
            }
            fz_always(ctx)
            {
                pdf_drop_obj(ctx, ref);
            }
            fz_catch(ctx)
            {
                fz_rethrow(ctx);
            }
        }
    }
    fz_catch(ctx)
    {
        page = -1;
    }
    return page;
}

// Embeds the file under its base name, made unique in the tree, and returns its index. The new
// item goes to the end of m_items, behind any annotation files; a later reread may place it
// elsewhere.
int AttachmentMgrImpl::AddAttachment(const char* path, const char* description, const char* creationDate,
                                     const char* modDate)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = m_document ? m_document->PdfDocument() : nullptr;
    if (!ctx || !doc || !IsRegularFile(path))
        return PD_ERROR;
    // The list has to exist before the new item is appended, or the first ItemAt would rebuild it
    // and the returned index could be wrong.
    if (!m_read)
        ReadList();
    EmbeddedFileTree tree(ctx, doc);
    if (!tree.Read())
        return PD_ERROR;
    const std::string key = UniqueKey(tree, BaseNameOf(path));
    fz_buffer* data = nullptr;
    pdf_obj* stream = nullptr;
    pdf_obj* fileSpec = nullptr;
    fz_var(data);
    fz_var(stream);
    fz_var(fileSpec);
    fz_try(ctx)
    {
        data = fz_read_file(ctx, path);
        stream = pdf_add_stream(ctx, doc, data, nullptr, 0);
        pdf_dict_put(ctx, stream, PDF_NAME(Type), PDF_NAME(EmbeddedFile));
        pdf_obj* params = pdf_dict_put_dict(ctx, stream, PDF_NAME(Params), 3);
        // Takes the size from the bytes actually read, not from the earlier stat.
        pdf_dict_put_int(ctx, params, PDF_NAME(Size), static_cast<int64_t>(data->len));
        if (creationDate && *creationDate)
            pdf_dict_put_text_string(ctx, params, PDF_NAME(CreationDate), creationDate);
        if (modDate && *modDate)
            pdf_dict_put_text_string(ctx, params, PDF_NAME(ModDate), modDate);
        fileSpec = pdf_add_new_dict(ctx, doc, 5);
        pdf_dict_put(ctx, fileSpec, PDF_NAME(Type), PDF_NAME(Filespec));
        pdf_dict_put_text_string(ctx, fileSpec, PDF_NAME(F), key.c_str());
        pdf_dict_put_text_string(ctx, fileSpec, PDF_NAME(UF), key.c_str());
        pdf_dict_put(ctx, pdf_dict_put_dict(ctx, fileSpec, PDF_NAME(EF), 1), PDF_NAME(F), stream);
        if (description && *description)
            pdf_dict_put_text_string(ctx, fileSpec, PDF_NAME(Desc), description);
        // Throwing sends a failed tree update through the same clean-up as a MuPDF error.
        if (!tree.Add(key, fileSpec) || !tree.Write())
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write the embedded files");
    }
    fz_always(ctx)
    {
        // The document and the dictionaries hold their own references by now; these are only the
        // local ones.
        fz_drop_buffer(ctx, data);
        pdf_drop_obj(ctx, stream);
        pdf_drop_obj(ctx, fileSpec);
    }
    fz_catch(ctx)
    {
        return PD_ERROR;
    }
    Item item;
    item.keyText = key;
    // Lookups and removal go by the key's raw bytes, which can differ from its text, so they are
    // fetched from the tree.
    for (const EmbeddedFileTree::Entry& entry : tree.Entries())
        if (entry.text == key)
            item.key = entry.bytes;
    m_items.push_back(item);
    return static_cast<int>(m_items.size()) - 1;
}

int AttachmentMgrImpl::DeleteEmbedded(const Item& item)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = m_document ? m_document->PdfDocument() : nullptr;
    if (!ctx || !doc)
        return PD_ERROR;
    EmbeddedFileTree tree(ctx, doc);
    // Nothing is written back unless the key was found and removed.
    if (!tree.Read() || !tree.Remove(item.key) || !tree.Write())
        return PD_ERROR;
    return PD_OK;
}

// Takes the annotation and its popup off the page's /Annots array. The result depends on the
// annotation itself being found there.
int AttachmentMgrImpl::DeleteAnnotation(const Item& item)
{
    Access a(m_document, &item);
    if (!a || item.page >= pdf_xref_len(a.ctx, a.doc))
        return PD_ERROR;
    bool removed = false;
    fz_var(removed);
    pdf_obj* page = nullptr;
    fz_var(page);
    fz_try(a.ctx)
    {
        page = pdf_new_indirect(a.ctx, a.doc, item.page, 0);
        const int popup = pdf_to_num(a.ctx, pdf_dict_get(a.ctx, a.annot, PDF_NAME(Popup)));
        pdf_obj* annots = pdf_dict_get(a.ctx, page, PDF_NAME(Annots));
        // Runs backwards because a deletion shifts the later entries down. With annotation 5 and
        // popup 6 in [5 6 7], it keeps 7, deletes 6, then 5.
        for (int i = pdf_array_len(a.ctx, annots) - 1; i >= 0; --i) {
            const int number = pdf_to_num(a.ctx, pdf_array_get(a.ctx, annots, i));
            if (number == item.annot)
                removed = true;
            // Direct objects have number 0, so without the popup > 0 test an annotation with no
            // popup would take them along.
            if (number == item.annot || (popup > 0 && number == popup))
                pdf_array_delete(a.ctx, annots, i);
        }
    }
    fz_always(a.ctx)
    {
        pdf_drop_obj(a.ctx, page);
    }
    fz_catch(a.ctx)
    {
        removed = false;
    }
    if (removed)
        ReloadLivePages(m_document, item.page);
    return removed ? PD_OK : PD_ERROR;
}

int AttachmentMgrImpl::DeleteAttachment(int index)
{
    const Item* item = ItemAt(index);
    if (!item)
        return PD_ERROR;
    const int status = item->IsAnnotation() ? DeleteAnnotation(*item) : DeleteEmbedded(*item);
    // The item passed above is a reference into m_items, so it may be erased only now. Every later
    // attachment moves down one index.
    if (status == PD_OK)
        m_items.erase(m_items.begin() + index);
    return status;
}

// An empty description removes the entry, while null is refused and changes nothing.
int AttachmentMgrImpl::SetDescription(int index, const char* description)
{
    Access a(m_document, ItemAt(index));
    if (!a || !description)
        return PD_ERROR;
    int status = PD_OK;
    fz_var(status);
    fz_try(a.ctx)
    {
        if (!pdf_is_dict(a.ctx, a.fileSpec))
            fz_throw(a.ctx, FZ_ERROR_GENERIC, "a file entry that is a plain string has no description");
        if (*description)
            pdf_dict_put_text_string(a.ctx, a.fileSpec, PDF_NAME(Desc), description);
        else
            pdf_dict_del(a.ctx, a.fileSpec, PDF_NAME(Desc));
    }
    fz_catch(a.ctx)
    {
        status = PD_ERROR;
    }
    return status;
}

}  // namespace orvend::engine

// Null for a null document, one without a PDF behind it, or when memory runs out. The caller ends
// the manager's life with Release, and the document must outlive it because only a plain pointer
// is kept.
IPD_AttachmentMgr* PDSDK_CreateAttachmentMgr(IPD_Document* document)
{
    auto* impl = orvend::engine::DocumentImpl::From(document);
    if (!impl || !impl->PdfDocument())
        return nullptr;
    return new (std::nothrow) orvend::engine::AttachmentMgrImpl(impl);
}
