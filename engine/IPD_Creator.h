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
    // an empty owner password makes the owner password equal the user password),
    // cipher a PD_Cipher with its key length in bytes. encryptMetadata is kept for the caller's
    // record: the engine always encrypts the metadata stream along with everything else.
    // Returns 0 when the settings are usable.
    virtual int SetEncryption(int permissions, const char* ownerPassword, const char* userPassword, int cipher,
                              int keyLength, int encryptMetadata) = 0;

    // Writes the document to path through a temporary file beside it that replaces the target
    // only when complete, so the target (which may be the document's own file) is never left
    // half written. pause and progress may be null: progress hears the position whenever pause
    // asks for a break (or always, without pause) and may cancel. Returns PD_SaveStatus.
    virtual int Save(const char* path, IPD_Pause* pause, IPD_SaveProgress* progress) = 0;

protected:
    virtual ~IPD_Creator() = default;
};

// A new creator; null when the engine is not loaded.
IPD_Creator* PDSDK_NewCreator();
