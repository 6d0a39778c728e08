#include "DocumentTestSupport.h"

namespace orvend::test {
namespace {

class DocumentSecurity : public EngineDocumentTest {
protected:
    // A plain two-page file and its qpdf-encrypted copy with the given extra qpdf arguments.
    std::string Encrypted(const std::string& name, const std::vector<std::string>& encryptArgs)
    {
        WriteBlankPdf(PathIn("plain.pdf"), 2);
        std::vector<std::string> args{"--object-streams=disable", "--allow-weak-crypto", "--encrypt"};
        args.insert(args.end(), encryptArgs.begin(), encryptArgs.end());
        args.insert(args.end(), {"--", PathIn("plain.pdf"), PathIn(name)});
        EXPECT_EQ(0, RunQpdf(args));
        return PathIn(name);
    }
};

TEST_F(DocumentSecurity, PasswordRetriesUntilTheRightOne)
{
    const std::string path = Encrypted("aes256.pdf", {"user", "owner", "256"});
    DocumentPtr document(PDSDK_NewDocument());
    EXPECT_EQ(PD_LOAD_PASSWORD, document->Load(path.c_str(), 0));
    EXPECT_EQ(0, document->CountPages());
    document->SetPassword("wrong");
    EXPECT_EQ(PD_LOAD_PASSWORD, document->Load(path.c_str(), 0));
    document->SetPassword("user");
    ASSERT_EQ(PD_LOAD_OK, document->Load(path.c_str(), 0));
    EXPECT_EQ(2, document->CountPages());
    EXPECT_EQ(1, document->IsEncrypted());
}

struct OpenCase {
    const char* password;
    int ownerRights;
};

class DocumentSecurityRights : public DocumentSecurity, public testing::WithParamInterface<OpenCase> {};

TEST_P(DocumentSecurityRights, TheOpeningPasswordDecidesOwnerRights)
{
    const std::string path = Encrypted("rc4.pdf", {"user", "owner", "128", "--print=none", "--modify=none"});
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status, GetParam().password);
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(GetParam().ownerRights, document->HasOwnerRights());
    const int p = document->GetPermissions();
    if (GetParam().ownerRights) {
        EXPECT_EQ(PD_ALL_PERMISSIONS, p);
    } else {
        EXPECT_EQ(0, p & 0x4);  // print
        EXPECT_EQ(0, p & 0x8);  // modify
        EXPECT_NE(0, p & 0x10);  // copy
    }
}

INSTANTIATE_TEST_SUITE_P(Passwords, DocumentSecurityRights, testing::Values(OpenCase{"user", 0}, OpenCase{"owner", 1}));

TEST_F(DocumentSecurity, EmptyUserPasswordOpensWithoutAskingAndWithoutOwnerRights)
{
    const std::string path = Encrypted("open.pdf", {"", "owner", "128", "--extract=n"});
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(0, document->HasOwnerRights());
    EXPECT_EQ(0, document->GetPermissions() & 0x10);
    // Given the owner password, the same file opens with owner rights.
    document->SetPassword("owner");
    ASSERT_EQ(PD_LOAD_OK, document->Load(path.c_str(), 0));
    EXPECT_EQ(1, document->HasOwnerRights());
}

TEST_F(DocumentSecurity, VerifyPasswordChecksWithoutDisturbingTheOpenDocument)
{
    const std::string path = Encrypted("v.pdf", {"user", "owner", "128"});
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status, "user");
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(1, document->VerifyPassword("owner", 5, 1));
    EXPECT_EQ(0, document->VerifyPassword("user", 4, 1));
    EXPECT_EQ(1, document->VerifyPassword("user", 4, 0));
    EXPECT_EQ(0, document->VerifyPassword("nope", 4, 0));
    EXPECT_EQ(1, document->VerifyPassword("ownerXYZ", 5, 1));  // only length bytes count
    EXPECT_EQ(0, document->VerifyPassword(nullptr, 0, 1));
    EXPECT_EQ(0, document->HasOwnerRights());

    // The document still decrypts correctly: written out without security, qpdf accepts it.
    CreatorPtr creator(PDSDK_NewCreator());
    creator->Attach(document.get(), 0);
    creator->ClearSecurity();
    ASSERT_EQ(PD_SAVE_OK, creator->Save(PathIn("clear.pdf").c_str(), nullptr, nullptr));
    EXPECT_EQ(0, RunQpdf({"--check", PathIn("clear.pdf")}));
    DocumentPtr clear = LoadDocument(PathIn("clear.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(0, clear->IsEncrypted());
    EXPECT_EQ(2, clear->CountPages());
}

TEST_F(DocumentSecurity, UnencryptedDocumentAcceptsAnyPassword)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(10, 10, 1));
    EXPECT_EQ(1, document->VerifyPassword("x", 1, 1));
    EXPECT_EQ(1, document->VerifyPassword(nullptr, 0, 1));
}

TEST_F(DocumentSecurity, UnknownSecurityHandlerIsReported)
{
    const std::string path = Encrypted("handler.pdf", {"user", "owner", "128"});
    std::string bytes = ReadFileBytes(path);
    const size_t at = bytes.find("/Standard");
    ASSERT_NE(std::string::npos, at);
    bytes.replace(at, 9, "/Unknown0");  // same length: offsets stay right
    WriteFileBytes(path, bytes);
    int status = -1;
    LoadDocument(path, &status, "user");
    EXPECT_EQ(PD_LOAD_SECURITY, status);
}

TEST_F(DocumentSecurity, DamagedEncryptionDictionaryEndsInAStatus)
{
    const std::string path = Encrypted("damaged.pdf", {"user", "owner", "256"});
    std::string bytes = ReadFileBytes(path);
    const size_t at = bytes.find("/R 6");
    ASSERT_NE(std::string::npos, at);
    bytes.replace(at, 4, "/R 9");
    WriteFileBytes(path, bytes);
    int status = -1;
    LoadDocument(path, &status, "user");
    EXPECT_NE(PD_LOAD_OK, status);
}

}  // namespace
}  // namespace orvend::test
