#pragma once
// Internal to the engine: the MuPDF-backed IPD_AttachmentMgr.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>
#include <vector>

#include "engine/IPD_AttachmentMgr.h"

namespace orvend::engine {

class DocumentImpl;

class AttachmentMgrImpl final : public IPD_AttachmentMgr {
public:
    explicit AttachmentMgrImpl(DocumentImpl* document) : m_document(document) {}

    void Release() override;
    int CountAttachments(int reread) override;
    const char* GetFileName(int index) override;
    const char* GetDescription(int index) override;
    const char* GetDateString(int index) override;
    const char* GetCreationDateString(int index) override;
    int64_t GetDataSize(int index) override;
    int64_t ReadData(int index, void* buffer, int64_t size) override;
    int SaveToFile(int index, const char* path) override;
    int GetPageIndex(int index) override;
    int AddAttachment(const char* path, const char* description, const char* creationDate,
                      const char* modDate) override;
    int DeleteAttachment(int index) override;
    int SetDescription(int index, const char* description) override;

private:
    // One attachment, named so that it is found again in the document's current objects.
    struct Item {
        std::string key;  // a document-level file: its name tree key's bytes
        std::string keyText;  // and that key as text
        int annot = 0;  // an annotation's file: the annotation's object number
        int page = 0;  // and its page's object number
        int64_t size = -2;  // the data's size once read (-2: not yet)
        bool IsAnnotation() const { return annot > 0; }
    };
    class Access;

    Item* ItemAt(int index);
    void ReadList();
    // The file's data as a new buffer, or null.
    fz_buffer* LoadData(int index);
    int DeleteEmbedded(const Item& item);
    int DeleteAnnotation(const Item& item);
    const char* ParamText(int index, pdf_obj* key, std::string& out);

    DocumentImpl* m_document;
    std::vector<Item> m_items;
    bool m_read = false;
    std::string m_name, m_description, m_date, m_creationDate;
};

}  // namespace orvend::engine
