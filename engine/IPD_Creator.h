#pragma once
// Writes an engine document to a PDF file, optionally encrypted.
#include "engine/EngineTypes.h"

class IPD_Document;
class IPD_Pause;
class IPD_SaveProgress;

// Flags of IPD_Creator::Attach (may be combined).
enum PD_CreatorFlags : int {
    PD_CREATE_INCREMENTAL = 0x1,  // append the changes to the document's own file bytes
    PD_CREATE_REMOVE_UNUSED = 0x2,  // leave out objects nothing refers to (numbers are kept)
    PD_CREATE_COMPRESS = 0x4,  // deflate streams that are stored uncompressed
    PD_CREATE_COMPRESS_RESOURCES = 0x8,  // deflate uncompressed font and image streams too
};

// Ciphers of IPD_Creator::SetEncryption.
enum PD_Cipher : int {
    PD_CIPHER_RC4 = 1,  // key length 5 (40-bit) or 16 (128-bit)
    PD_CIPHER_AES = 2,  // key length 16 (128-bit)
    PD_CIPHER_AES_256 = 3,  // key length 32
};

// Results of IPD_Creator::Save.
enum PD_SaveStatus : int {
    PD_SAVE_OK = 0,
    PD_SAVE_CANCELLED = 1,  // the progress callback cancelled; no output file is left
    PD_SAVE_FILE_ERROR = 2,  // the target cannot be written
    PD_SAVE_WRITE_ERROR = 3,  // the engine failed to write the document
    PD_SAVE_NO_DOCUMENT = 4,  // nothing attached, or the document holds nothing
    PD_SAVE_BAD_SETTINGS = 5,  // unusable encryption settings, or incremental not possible
};

// Why the last Save failed (IPD_Creator::GetFailureReason), from the system's error.
enum PD_SaveFailure : int {
    PD_SAVE_FAILURE_NONE = 0,  // the last Save succeeded, was cancelled, or none was made
    PD_SAVE_FAILURE_NO_PERMISSION = 1,  // the folder or file may not be written (EACCES, EPERM)
    PD_SAVE_FAILURE_NO_SPACE = 2,  // the disk or the quota is full, or the file is too large for it
    PD_SAVE_FAILURE_GONE = 3,  // the folder does not exist (any more), e.g. removed or unmounted
    PD_SAVE_FAILURE_OTHER = 4,  // another reason; GetFailureMessage says which
    PD_SAVE_FAILURE_READ_ONLY = 5,  // the file system is mounted read-only (EROFS): no permission helps
};

// Made by PDSDK_NewCreator, released with Release. Used by one thread at a time.
class IPD_Creator {
public:
    virtual void Release() = 0;

    // The document to write and PD_CreatorFlags. The document must outlive the creator's use.
    // Returns 0 on success.
    virtual int Attach(IPD_Document* document, int flags) = 0;

    // Write without encryption, whatever the document had.
    virtual void ClearSecurity() = 0;

    // Write encrypted: permissions is the ISO 32000 P word, passwords are UTF-8 (empty allowed;
    // an empty or null owner password makes the owner password equal the user password, so that
    // no written file opens with every right without a password), cipher a PD_Cipher with its
    // key length in bytes. encryptMetadata 0 leaves the catalogue's metadata stream in clear
    // (/EncryptMetadata false): AES only, RC4 files cannot say so. Returns 0 when the settings
    // are usable (not for RC4 with encryptMetadata 0).
    virtual int SetEncryption(int permissions, const char* ownerPassword, const char* userPassword, int cipher,
                              int keyLength, int encryptMetadata) = 0;

    // Writes the document to path through a temporary file beside it that replaces the target
    // only when complete, so the target (which may be the document's own file) is never left
    // half written. A path that is a symbolic link is followed: the file it names is replaced
    // (keeping its permissions) and the link stays. pause and progress may be null: progress
    // hears the position whenever pause asks for a break (or always, without pause) and may
    // cancel. Returns PD_SaveStatus; a failure caused by the system (no permission, disk full,
    // folder gone) answers PD_SAVE_FILE_ERROR, and GetFailureReason says which.
    virtual int Save(const char* path, IPD_Pause* pause, IPD_SaveProgress* progress) = 0;

    // Why the last Save failed: a PD_SaveFailure.
    virtual int GetFailureReason() = 0;
    // The last failure in words (UTF-8, English, naming the file or folder and the system's
    // own text, e.g. "cannot write /home/a/.b.pdf.Xy12ab: No space left on device"); "" when
    // the last Save did not fail. For a log or a details line; the program says it in its
    // own words from GetFailureReason. Valid until the next Save.
    virtual const char* GetFailureMessage() = 0;

protected:
    virtual ~IPD_Creator() = default;
};

// A new creator; null when the engine is not loaded.
IPD_Creator* PDSDK_NewCreator();
