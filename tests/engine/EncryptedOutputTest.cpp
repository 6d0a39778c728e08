// Encrypted saves as other readers see them (qpdf, Poppler, mutool): an open password alone
// guards the file everywhere, the metadata stays in clear where the cipher allows it, and files
// written before with an empty owner password are told apart.
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "engine/PDSDK_Security.h"

namespace orvend::test {
namespace {

constexpr char kTitle[] = "Orvend metadata probe";
constexpr char kWords[] = "Protected words";

class EncryptedOutput : public EngineDocumentTest {
protected:
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        m_source = PathIn("source.pdf");
        ASSERT_TRUE(WritePdf(m_source, TextPageWithXmp(kWords, kTitle)));
    }

    // The source saved with the program's save flags and the given security.
    std::string SaveEncrypted(const std::string& name, const char* owner, const char* user, int cipher, int keyLength,
                              int encryptMetadata)
    {
        int status = -1;
        DocumentPtr document = LoadDocument(m_source, &status);
        EXPECT_EQ(PD_LOAD_OK, status);
        CreatorPtr creator(PDSDK_NewCreator());
        EXPECT_EQ(0, creator->Attach(document.get(), 14));
        EXPECT_EQ(0, creator->SetEncryption(-4, owner, user, cipher, keyLength, encryptMetadata));
        const std::string path = PathIn(name);
        EXPECT_EQ(PD_SAVE_OK, creator->Save(path.c_str(), nullptr, nullptr)) << creator->GetFailureMessage();
        return path;
    }

    static std::string Text(const std::string& path, const std::string& password, int* exitCode)
    {
        std::vector<std::string> command = {"pdftotext"};
        if (!password.empty())
            command.insert(command.end(), {"-upw", password});
        command.insert(command.end(), {path, "-"});
        return RunProgram(command, exitCode);
    }

    // The Encrypt dictionary as qpdf prints the trailer (MuPDF writes it in the trailer).
    static std::string Trailer(const std::string& path, const std::string& password)
    {
        return RunProgram({"qpdf", "--password=" + password, "--show-object=trailer", path});
    }

    std::string m_source;
};

struct OutputCipherCase {
    const char* name;
    int cipher;
    int keyLength;
};

const OutputCipherCase kCiphers[] = {
    {"rc4_128", PD_CIPHER_RC4, 16},
    {"aes_128", PD_CIPHER_AES, 16},
    {"aes_256", PD_CIPHER_AES_256, 32},
};

// The file used to be written with an empty owner password, which every reader but MuPDF takes
// for the owner's: qpdf said "Supplied password is owner password" without any password.
TEST_F(EncryptedOutput, AnOpenPasswordAloneIsAlsoTheOwnerPassword)
{
    for (const OutputCipherCase& c : kCiphers) {
        SCOPED_TRACE(c.name);
        const std::string path = SaveEncrypted(std::string(c.name) + ".pdf", "", "open-1", c.cipher, c.keyLength, 1);
        EXPECT_EQ(0, RunQpdf({"--requires-password", path}));
        const std::string shown = RunProgram({"qpdf", "--show-encryption", "--password=open-1", path});
        EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;
        int exitCode = -1;
        EXPECT_EQ(Text(path, "", &exitCode).find(kWords), std::string::npos);
        EXPECT_NE(0, exitCode);
        EXPECT_NE(Text(path, "open-1", &exitCode).find(kWords), std::string::npos);
        EXPECT_EQ(0, exitCode);

        int status = -1;
        LoadDocument(path, &status);
        EXPECT_EQ(PD_LOAD_PASSWORD, status);
        DocumentPtr opened = LoadDocument(path, &status, "open-1");
        ASSERT_EQ(PD_LOAD_OK, status);
        EXPECT_EQ(1, opened->HasOwnerRights());
        EXPECT_EQ(0, PDSDK_IsOwnerPasswordEmpty(opened.get()));
    }
}

// The box "do not encrypt metadata" used to change nothing: /EncryptMetadata true, the XMP
// encrypted. With AES the metadata stream is now written in clear and every reader still reads
// the file, also after a save that keeps the security.
TEST_F(EncryptedOutput, TheMetadataStaysInClearWhereAsked)
{
    for (const OutputCipherCase& c : {kCiphers[1], kCiphers[2]}) {
        for (int encryptMetadata : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (encryptMetadata ? " encrypted" : " in clear"));
            const std::string first = SaveEncrypted(std::string(c.name) + std::to_string(encryptMetadata) + ".pdf",
                                                    "owner-2", "open-2", c.cipher, c.keyLength, encryptMetadata);
            int status = -1;
            DocumentPtr reopened = LoadDocument(first, &status, "open-2");
            ASSERT_EQ(PD_LOAD_OK, status);
            EXPECT_EQ(encryptMetadata, reopened->IsMetadataEncrypted());
            // Saved again with its own security, as Ctrl+S after an edit does.
            const std::string second = PathIn(std::string(c.name) + std::to_string(encryptMetadata) + "-again.pdf");
            CreatorPtr creator(PDSDK_NewCreator());
            ASSERT_EQ(0, creator->Attach(reopened.get(), 14));
            ASSERT_EQ(PD_SAVE_OK, creator->Save(second.c_str(), nullptr, nullptr)) << creator->GetFailureMessage();

            for (const std::string& path : {first, second}) {
                SCOPED_TRACE(path);
                const std::string bytes = ReadFileBytes(path);
                EXPECT_EQ(bytes.find(kTitle) != std::string::npos, encryptMetadata == 0);
                EXPECT_EQ(bytes.find(kWords), std::string::npos);
                EXPECT_NE(Trailer(path, "open-2").find(encryptMetadata ? "/EncryptMetadata true"
                                                                       : "/EncryptMetadata false"),
                          std::string::npos)
                    << Trailer(path, "open-2");
                EXPECT_EQ(0, RunQpdf({"--check", "--password=open-2", path}));
                EXPECT_EQ(0, RunQpdf({"--check", "--password=owner-2", path}));
                EXPECT_EQ(0, RunQpdf({"--requires-password", path}));
                for (const std::string& password : {std::string("-upw"), std::string("-opw")}) {
                    const std::string meta = RunProgram(
                        {"pdfinfo", "-meta", password, password == "-upw" ? "open-2" : "owner-2", path});
                    EXPECT_NE(meta.find(kTitle), std::string::npos) << meta;
                }
                int exitCode = -1;
                EXPECT_EQ(Text(path, "", &exitCode).find(kWords), std::string::npos);
                EXPECT_NE(Text(path, "open-2", &exitCode).find(kWords), std::string::npos);
                EXPECT_NE(RunProgram({"mutool", "draw", "-q", "-p", "open-2", "-F", "txt", "-o", "-", path}).find(kWords),
                          std::string::npos);
            }
        }
    }
}

// A file whose metadata is in clear, saved without security or with the metadata encrypted:
// the metadata stream follows the new security, and readers still find its title.
TEST_F(EncryptedOutput, MetadataInClearFollowsTheNextSecurity)
{
    const std::string clear = SaveEncrypted("clear.pdf", "owner-4", "open-4", PD_CIPHER_AES_256, 32, 0);
    for (bool unprotect : {true, false}) {
        SCOPED_TRACE(unprotect ? "unprotected" : "metadata encrypted");
        int status = -1;
        DocumentPtr reopened = LoadDocument(clear, &status, "owner-4");
        ASSERT_EQ(PD_LOAD_OK, status);
        CreatorPtr creator(PDSDK_NewCreator());
        ASSERT_EQ(0, creator->Attach(reopened.get(), 14));
        creator->ClearSecurity();
        if (!unprotect) {
            ASSERT_EQ(0, creator->SetEncryption(-4, "owner-4", "open-4", PD_CIPHER_AES, 16, 1));
        }
        const std::string path = PathIn(unprotect ? "plain.pdf" : "encrypted.pdf");
        ASSERT_EQ(PD_SAVE_OK, creator->Save(path.c_str(), nullptr, nullptr)) << creator->GetFailureMessage();
        const std::string bytes = ReadFileBytes(path);
        EXPECT_EQ(bytes.find(kTitle) != std::string::npos, unprotect);
        EXPECT_EQ(bytes.find("/Crypt"), std::string::npos);
        EXPECT_EQ(0, RunQpdf({"--check", "--password=open-4", path}));
        const std::string meta = RunProgram({"pdfinfo", "-meta", "-upw", "open-4", path});
        EXPECT_NE(meta.find(kTitle), std::string::npos) << meta;
    }
}

// qpdf (like Acrobat) keeps the metadata in clear without a crypt filter; MuPDF would decrypt
// those bytes, and a save would write what it made of them.
TEST_F(EncryptedOutput, MetadataInClearOfAnotherProducerSurvivesASave)
{
    const std::string theirs = PathIn("qpdf-clear.pdf");
    ASSERT_EQ(0, RunQpdf({m_source, "--encrypt", "open-5", "owner-5", "256", "--cleartext-metadata", "--", theirs}));
    int status = -1;
    DocumentPtr opened = LoadDocument(theirs, &status, "open-5");
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(0, opened->IsMetadataEncrypted());
    const std::string saved = PathIn("saved.pdf");
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(0, creator->Attach(opened.get(), 14));
    ASSERT_EQ(PD_SAVE_OK, creator->Save(saved.c_str(), nullptr, nullptr)) << creator->GetFailureMessage();
    EXPECT_NE(ReadFileBytes(saved).find(kTitle), std::string::npos);
    EXPECT_EQ(0, RunQpdf({"--check", "--password=open-5", saved}));
    EXPECT_NE(RunProgram({"pdfinfo", "-meta", "-upw", "open-5", saved}).find(kTitle), std::string::npos);
}

TEST_F(EncryptedOutput, RC4CannotLeaveTheMetadataInClear)
{
    CreatorPtr creator(PDSDK_NewCreator());
    EXPECT_NE(0, creator->SetEncryption(-4, "o", "u", PD_CIPHER_RC4, 16, 0));
    EXPECT_NE(0, creator->SetEncryption(-4, "o", "u", PD_CIPHER_RC4, 5, 0));
    EXPECT_EQ(0, creator->SetEncryption(-4, "o", "u", PD_CIPHER_RC4, 16, 1));
}

// What qpdf made with an empty owner password (as the program wrote before) is told apart from
// files whose owner password is set, whatever they were opened with.
TEST_F(EncryptedOutput, AnEmptyOwnerPasswordIsRecognised)
{
    struct Case {
        const char* name;
        const char* user;
        const char* owner;
        int empty;
    };
    const Case cases[] = {
        {"legacy.pdf", "open-3", "", 1},
        {"both.pdf", "open-3", "owner-3", 0},
        {"permissions.pdf", "", "owner-3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathIn(c.name);
        ASSERT_EQ(0, RunQpdf({m_source, "--encrypt", c.user, c.owner, "256", "--allow-insecure", "--", path}));
        int status = -1;
        DocumentPtr opened = LoadDocument(path, &status, *c.user ? c.user : nullptr);
        ASSERT_EQ(PD_LOAD_OK, status);
        EXPECT_EQ(c.empty, PDSDK_IsOwnerPasswordEmpty(opened.get()));
    }
    int status = -1;
    DocumentPtr plain = LoadDocument(m_source, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(0, PDSDK_IsOwnerPasswordEmpty(plain.get()));
}

}  // namespace
}  // namespace orvend::test
