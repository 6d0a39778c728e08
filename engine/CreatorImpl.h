#pragma once
// Internal to the engine: IPD_Creator over MuPDF's PDF writer.
#include <string>

#include <mupdf/pdf.h>

#include "engine/IPD_Creator.h"

namespace orvend::engine {

class DocumentImpl;

class CreatorImpl final : public IPD_Creator {
public:
    void Release() override;
    int Attach(IPD_Document* document, int flags) override;
    void ClearSecurity() override;
    int SetEncryption(int permissions, const char* ownerPassword, const char* userPassword, int cipher, int keyLength,
                      int encryptMetadata) override;
    int Save(const char* path, IPD_Pause* pause, IPD_SaveProgress* progress) override;
    int GetFailureReason() override { return m_failureReason; }
    const char* GetFailureMessage() override { return m_failureMessage.c_str(); }

private:
    enum class Security { Keep, Clear, Encrypt };

    int Write(const char* path, IPD_Pause* pause, IPD_SaveProgress* progress);
    // One pass of MuPDF's writer into a fresh temporary file, renamed over path when complete.
    int WriteOnce(const char* path, const pdf_write_options& options, IPD_Pause* pause, IPD_SaveProgress* progress);
    void NoteFailure(int reason, std::string message);
    // The pass of WriteOnce for files that keep the catalogue's metadata in clear
    // (ClearMetadataWriter). False, the reason in m_writeError, when it failed.
    bool WriteMetadataInClear(fz_output* out, const pdf_write_options& options);

    DocumentImpl* m_document = nullptr;
    int m_flags = 0;
    Security m_security = Security::Keep;
    int m_method = 0;  // a PDF_ENCRYPT_* value while encrypting
    int m_permissions = 0;
    std::string m_ownerPassword;
    std::string m_userPassword;
    bool m_encryptMetadata = true;
    std::string m_writeError;  // why the last pass of WriteOnce failed
    int m_failureReason = PD_SAVE_FAILURE_NONE;
    std::string m_failureMessage;
};

}  // namespace orvend::engine
