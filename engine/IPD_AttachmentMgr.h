#pragma once
// The files attached to a document: the embedded files of its EmbeddedFiles name tree and the
// files of its file attachment annotations. Listed, read out, added, deleted and described.
#include <cstdint>
#include <string>

#include "engine/EngineTypes.h"

class IPD_Document;

// Made by PDSDK_CreateAttachmentMgr and released with Release, before the document. UI thread
// (the document's thread) only.
//
// The manager keeps a list of the attachments, read from the document on first use and by
// CountAttachments(1): document-level files first (in key order), then the files of annotations
// page by page. Its own changes keep the indexes of the others: an added file takes the next
// index, a deleted one moves the later ones down by one. Every change returns 0 (or the new index)
// only when the document was changed, so the caller marks it modified exactly then.
//
// File names come from the document as they are: untrusted, they may hold "../", a full path or
// control characters. Write nothing under such a name; PDSDK_SafeAttachmentName makes a name to
// write under. Strings are UTF-8; each getter's text stays valid until the same getter is called
// again. An index outside the list gives "", -1 or PD_ERROR.
class IPD_AttachmentMgr {
public:
    virtual void Release() = 0;

    // The number of attachments; reread non-zero reads the list from the document again first.
    virtual int CountAttachments(int reread) = 0;

    // The file's name (the file entry's /UF, /F, ...; for the document-level files the
    // tree's key when it has none).
    virtual const char* GetFileName(int index) = 0;
    virtual const char* GetDescription(int index) = 0;
    // The modification date, or the creation date when it has none, as a PDF date text
    // ("D:20240305090702+08'00'"); "" when neither is given.
    virtual const char* GetDateString(int index) = 0;
    virtual const char* GetCreationDateString(int index) = 0;
    // The size of the file's data in bytes (as read, not as the file claims), -1 when unreadable.
    virtual int64_t GetDataSize(int index) = 0;
    // Copies up to size bytes of the data into buffer; returns how many, or PD_ERROR.
    virtual int64_t ReadData(int index, void* buffer, int64_t size) = 0;
    // Writes the data to the file at path (created or truncated). Returns 0, or PD_ERROR when the
    // data cannot be read or the file not written completely (a partial file is removed).
    virtual int SaveToFile(int index, const char* path) = 0;
    // The page of an annotation's file (zero-based); -1 for a document-level file.
    virtual int GetPageIndex(int index) = 0;

    // Embeds the file at path as a document-level attachment named after the file (a name taken
    // already gets " (2)", " (3)", ... before its extension). Dates are PDF date texts or null.
    // Returns the new index, or PD_ERROR when the file cannot be read.
    virtual int AddAttachment(const char* path, const char* description, const char* creationDate,
                              const char* modDate) = 0;
    // Removes the attachment (an annotation's file: the annotation and its popup). Returns 0.
    virtual int DeleteAttachment(int index) = 0;
    // Sets the description; an empty text removes it. Returns 0.
    virtual int SetDescription(int index, const char* description) = 0;

protected:
    virtual ~IPD_AttachmentMgr() = default;
};

// A manager for the document's attachments; null when nothing is open.
IPD_AttachmentMgr* PDSDK_CreateAttachmentMgr(IPD_Document* document);

// A name that is safe to write a file under inside a folder of one's own: the last part of the
// name after any "/" or "\", without control characters (C0, DEL, C1) or bidirectional
// formatting marks, malformed UTF-8 as "_", white space trimmed, at most 255 bytes (the extension
// kept). "attachment" when nothing is left or the name is "." or "..".
std::string PDSDK_SafeAttachmentName(const char* name);
