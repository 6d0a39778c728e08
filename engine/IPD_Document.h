#pragma once
// A PDF document of the engine: open, create, query security, hand out pages.
#include "engine/EngineTypes.h"

class IPD_Font;
class IPD_Outline;
class IPD_OpenProgress;
class IPD_Page;
class IPD_PageOrganizer;
class IPD_PageDesign;
struct PD_FontRequest;

// Results of IPD_Document::Load.
enum PD_LoadStatus : int {
    PD_LOAD_OK = 0,
    PD_LOAD_FILE_ERROR = 1,  // file not found or unreadable
    PD_LOAD_FORMAT_ERROR = 2,  // not a PDF, or damaged beyond repair
    PD_LOAD_PASSWORD = 3,  // a password is needed: SetPassword, then Load again
    PD_LOAD_SECURITY = 4,  // the file uses a security handler the engine does not know
    PD_LOAD_CANCELLED = 5,  // the open progress hook asked to stop
    PD_LOAD_OVER_BOUND = 6,  // opening went over its time or memory bound (PDSDK_SetWorkBounds)
};

// All ISO 32000 permission bits (bits 3 and up, the two low bits clear): what an unencrypted
// document, or one opened with its owner password, reports from GetPermissions.
constexpr int PD_ALL_PERMISSIONS = static_cast<int>(0xFFFFFFFCu);

// Released with PDSDK_ReleaseDocument, after every page taken from it was released.
// Strings are UTF-8. Used by one thread at a time.
class IPD_Document {
public:
    // Makes a new empty document of pageCount blank pages of width x height points
    // (pageCount may be 0). Any document held before is closed. Returns 0 on success.
    virtual int CreateNew(float width, float height, int pageCount) = 0;

    // Opens the file at path with the password last given to SetPassword (none: empty).
    // reopen 0: whatever was open is closed first. reopen 1: take up a file again after
    // Close(1) or a save over it; the document stays usable whatever the result, and on
    // success every page handed out earlier reads from the new file. Returns PD_LoadStatus.
    // The page count is the one the page tree bears out: /Count entries that disagree with
    // the tree are corrected in memory (docs/engine.md, "Page count").
    // Load may run on a worker thread (the document is then that thread's until Load returns);
    // SetOpenProgress gives progress and cancel.
    virtual int Load(const char* path, int reopen) = 0;

    // The progress hook of the following Loads (null: none). Not owned; it must outlive them.
    virtual void SetOpenProgress(IPD_OpenProgress* progress) = 0;

    // Stops the page work of this document that is running now on any thread (recording,
    // rendering, text extraction of its pages): each ends at MuPDF's next look at its cookie,
    // answering PD_ERROR. The one call that may come from another thread than the document's:
    // call it before closing a document whose pages a worker may be busy with, then wait for
    // the worker, which no longer waits for a runaway page.
    virtual void AbortPageWork() = 0;

    // The password for the next Load (UTF-8; null clears it).
    virtual void SetPassword(const char* password) = 0;

    // Non-zero when the password (length bytes of UTF-8; null with length 0 is the empty
    // password) opens the document; with ownerOnly non-zero it must be the owner password.
    // An unencrypted document accepts any password. The document's state does not change.
    virtual int VerifyPassword(const char* password, int length, int ownerOnly) = 0;

    // Non-zero when the document is not encrypted or was opened with its owner password.
    virtual int HasOwnerRights() = 0;

    // The permission word P of ISO 32000 (signed 32 bits) of an encrypted document opened with
    // the user password; PD_ALL_PERMISSIONS otherwise (and when nothing is open).
    virtual int GetPermissions() = 0;

    // Non-zero when the open file is encrypted.
    virtual int IsEncrypted() = 0;

    // How the open file is encrypted: cipher a PD_Cipher (engine/IPD_Creator.h; 0 when the file
    // is not encrypted or uses a cipher the creator cannot write), keyBytes its key length in
    // bytes, permissions the P word the file stores, whatever rights it was opened with. Any
    // output may be null. Returns non-zero when the file is encrypted.
    virtual int GetEncryptionInfo(int* cipher, int* keyBytes, int* permissions) = 0;

    // Non-zero when the file is encrypted and its metadata stream is encrypted too.
    virtual int IsMetadataEncrypted() = 0;

    // An Info entry of the document ("Title", "Author", "Subject", "Keywords", "Producer",
    // "CreationDate", "ModDate") as UTF-8; "" when it is missing or nothing is open. The text is
    // valid until the next GetInfo.
    virtual const char* GetInfo(const char* key) = 0;

    // The number of pages; 0 when nothing is open.
    virtual int CountPages() = 0;

    // A new page object for the index (released with IPD_Page::Release), or null when the
    // index is out of range or the page cannot be read.
    virtual IPD_Page* GetPage(int index) = 0;

    // keepInMemory 0: close the document completely; Load or CreateNew may follow.
    // keepInMemory 1: let go of the file but keep the document and its pages usable, so that
    // the file can be replaced and taken up again with Load(path, 1).
    virtual void Close(int keepInMemory) = 0;

    // Sets the Info entry ModDate (a PDF date text such as "D:20240305090702").
    // Returns 0 on success.
    virtual int SetModDate(const char* pdfDate) = 0;

    // A new page organiser working on this document (released with IPD_PageOrganizer::Release
    // before the document), or null when nothing is open.
    virtual IPD_PageOrganizer* GetPageOrganizer() = 0;

    // An installed face for new text, found through fontconfig from the request (a face name
    // fontconfig does not know is matched by its character set's script). vertical must be 0:
    // vertical writing is not supported. Installed faces are always embedded when text is
    // written with them, so `embed` is accepted for the callers' sake and a 0 changes nothing:
    // text in a font that is not embedded looks different on every other machine. The same
    // request gives the same font. Null when nothing is open, for vertical writing, or when no
    // installed TrueType face fits.
    virtual IPD_Font* LoadFont(const PD_FontRequest* request, int vertical, int embed) = 0;
    // One of the 14 standard PDF fonts by its name ("Helvetica-Bold"), as the installed face
    // that stands in for it (Liberation Sans for Helvetica where installed); null for another
    // name. `embed` as for LoadFont.
    virtual IPD_Font* LoadStandardFont(const char* standardName, int embed) = 0;
    // The document's outline (bookmarks), also when it has none yet; released with
    // IPD_Outline::Release before the document. Null when nothing is open.
    virtual IPD_Outline* GetOutline() = 0;
    // The document's page-design object (engine/IPD_PageDesign.h): owned by the document and
    // alive as long as it, never released by the caller. Null when nothing is open.
    virtual IPD_PageDesign* GetPageDesign() = 0;

protected:
    virtual ~IPD_Document() = default;
};

// A new document object holding nothing yet; null when the engine is not loaded.
IPD_Document* PDSDK_NewDocument();

// Closes and frees a document made by PDSDK_NewDocument; null is allowed.
void PDSDK_ReleaseDocument(IPD_Document* document);
