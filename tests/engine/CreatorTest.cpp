/*
 * Saves documents through a creator and checks the result from several sides: the status, the
 * bytes on disk, a reload by the engine, qpdf and, for one case, other PDF readers. A creator is
 * attached to a document first, then given its security settings, and `Save` does the writing and
 * reports most refusals. The tests work in a folder of their own, so its list of entries also
 * shows whether a save left temporary files behind. Several of them go on using the open document
 * after a save, since it may still read from the file that was just replaced.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <set>

#include "DocumentTestSupport.h"
#include "OtherReaders.h"
#include "engine/IPD_Pause.h"
#include "engine/IPD_PageOrganizer.h"

namespace orvend::test {
namespace {

// The helpers here serve the tests that need only a status or the state of the folder; tests that
// set encryption create their creator themselves.
class CreatorTest : public EngineDocumentTest {
protected:
    // Hidden files are included on purpose, because the temporary files of a save begin with a
    // dot. A folder that can't be opened gives an empty set.
    std::set<std::string> FolderEntries() const
    {
        std::set<std::string> names;
        if (DIR* dir = ::opendir(m_dir.c_str())) {
            while (dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.insert(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }

    // Each call uses a new creator, so no setting carries over from one save to the next. `Attach`
    // is expected to succeed even for a document with nothing loaded; that refusal comes from
    // `Save`.
    int SaveWith(IPD_Document* document, const std::string& path, int flags, IPD_Pause* pause = nullptr,
                 IPD_SaveProgress* progress = nullptr)
    {
        CreatorPtr creator(PDSDK_NewCreator());
        EXPECT_EQ(0, creator->Attach(document, flags));
        return creator->Save(path.c_str(), pause, progress);
    }
};

// The key length is in bytes, as `SetEncryption` takes it and `GetEncryptionInfo` returns it: 5
// stands for 40 bits, 32 for 256.
struct CipherCase {
    const char* name;
    int cipher;
    int keyLength;
};

class CreatorCipher : public CreatorTest, public testing::WithParamInterface<CipherCase> {};

TEST_P(CreatorCipher, EncryptedFileOpensOnlyWithItsPasswordsAndKeepsItsPermissions)
{
    const CipherCase& c = GetParam();
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(300, 200, 2));
    // Print and copy allowed; modify, annotate, forms and assembly not.
    const int permissions = static_cast<int>(0xFFFFF0C0u | 0x4 | 0x10);
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(0, creator->Attach(document.get(), PD_CREATE_COMPRESS));
    creator->ClearSecurity();
    // Both passwords contain an é as two UTF-8 bytes, so the test also covers how passwords beyond
    // ASCII are encoded for each cipher. The permissions come to 0xFFFFF0D4, a negative int, and
    // must be read back with exactly that value.
    ASSERT_EQ(0, creator->SetEncryption(permissions, "own\xc3\xa9r", "us\xc3\xa9r", c.cipher, c.keyLength, 1));
    const std::string path = PathIn(std::string(c.name) + ".pdf");
    ASSERT_EQ(PD_SAVE_OK, creator->Save(path.c_str(), nullptr, nullptr));

    int status = -1;
    // Only the status matters here, so the returned document is dropped at once. A missing and a
    // wrong password must give the same status.
    LoadDocument(path, &status);
    EXPECT_EQ(PD_LOAD_PASSWORD, status);
    LoadDocument(path, &status, "wrong");
    EXPECT_EQ(PD_LOAD_PASSWORD, status);
    DocumentPtr asUser = LoadDocument(path, &status, "us\xc3\xa9r");
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(1, asUser->IsEncrypted());
    // The user password opens the file without owner rights, which is what makes the stored
    // permissions apply to this reader.
    EXPECT_EQ(0, asUser->HasOwnerRights());
    EXPECT_EQ(permissions, asUser->GetPermissions());
    EXPECT_EQ(2, asUser->CountPages());
    DocumentPtr asOwner = LoadDocument(path, &status, "own\xc3\xa9r");
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(1, asOwner->HasOwnerRights());
    // The cipher, key length and stored permissions read back alike with either password.
    for (IPD_Document* opened : {asUser.get(), asOwner.get()}) {
        int cipher = -1;
        int keyBytes = -1;
        int stored = 0;
        EXPECT_EQ(1, opened->GetEncryptionInfo(&cipher, &keyBytes, &stored));
        EXPECT_EQ(c.cipher, cipher);
        EXPECT_EQ(c.keyLength, keyBytes);
        EXPECT_EQ(permissions, stored);
    }

    // Reading the file with qpdf shows that the encryption holds outside the engine, where an
    // error made alike in writing and reading would go unnoticed.
    EXPECT_EQ(0, RunQpdf({"--check", "--password=us\xc3\xa9r", path}));
}

// Cipher and key length belong together: AES goes with 16 bytes and AES-256 with 32, and the mixed
// pairs are refused in a test further down.
INSTANTIATE_TEST_SUITE_P(Ciphers, CreatorCipher,
                         testing::Values(CipherCase{"rc4_40", PD_CIPHER_RC4, 5},
                                         CipherCase{"rc4_128", PD_CIPHER_RC4, 16},
                                         CipherCase{"aes_128", PD_CIPHER_AES, 16},
                                         CipherCase{"aes_256", PD_CIPHER_AES_256, 32}),
                         [](const testing::TestParamInfo<CipherCase>& info) { return std::string(info.param.name); });

TEST_F(CreatorTest, AnUnencryptedDocumentReportsNoCipherAndItsInfoEntries)
{
    const std::string path = PathIn("info.pdf");
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        // Keywords in UTF-16 with a byte order mark, the title in PDFDocEncoding.
        "<< /Title (Plain Title) /Keywords <FEFF00E90074006500310032> >>",
    };
    // The fourth object is reached only through the /Info entry added to the trailer.
    ASSERT_TRUE(WritePdf(path, objects, "/Info 4 0 R"));
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    // The starting values differ from the expected ones, so the checks show that the call fills in
    // all three even when it returns 0.
    int cipher = -1;
    int keyBytes = -1;
    int stored = 0;
    EXPECT_EQ(0, document->GetEncryptionInfo(&cipher, &keyBytes, &stored));
    EXPECT_EQ(0, cipher);
    EXPECT_EQ(0, keyBytes);
    EXPECT_EQ(PD_ALL_PERMISSIONS, stored);
    EXPECT_EQ(0, document->IsMetadataEncrypted());
    // Null pointers are allowed for a caller who wants just the yes or no.
    EXPECT_EQ(0, document->GetEncryptionInfo(nullptr, nullptr, nullptr));
    EXPECT_STREQ("Plain Title", document->GetInfo("Title"));
    // After the byte order mark come the units 00E9, 0074, 0065, 0031 and 0032, which are é, t, e,
    // 1 and 2. The é takes two bytes in the UTF-8 result.
    EXPECT_STREQ("\xc3\xa9te12", document->GetInfo("Keywords"));
    // A missing entry and a null key both give an empty string and never null, so callers can use
    // the result without a check.
    EXPECT_STREQ("", document->GetInfo("Author"));
    EXPECT_STREQ("", document->GetInfo(nullptr));
}

// No document is attached here: the settings are judged on their own, when they are set and not at
// the save.
TEST_F(CreatorTest, UnusableEncryptionSettingsAreRefused)
{
    CreatorPtr creator(PDSDK_NewCreator());
    // The value -4 has all bits set but the lowest two. The first two calls mix up the key lengths
    // of the two AES ciphers, the third names cipher 0, which an unencrypted document reports, and
    // the fourth has a password of 200 characters.
    EXPECT_NE(0, creator->SetEncryption(-4, "o", "u", PD_CIPHER_AES, 32, 1));
    EXPECT_NE(0, creator->SetEncryption(-4, "o", "u", PD_CIPHER_AES_256, 16, 1));
    EXPECT_NE(0, creator->SetEncryption(-4, "o", "u", 0, 16, 1));
    EXPECT_NE(0, creator->SetEncryption(-4, std::string(200, 'o').c_str(), "u", PD_CIPHER_AES, 16, 1));
    // Missing passwords are no error, and neither is a last argument of 0.
    EXPECT_EQ(0, creator->SetEncryption(-4, nullptr, nullptr, PD_CIPHER_AES, 16, 0));
}

TEST_F(CreatorTest, ClearSecurityWritesAnUnencryptedCopy)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 1));
    CreatorPtr creator(PDSDK_NewCreator());
    creator->Attach(document.get(), 0);
    ASSERT_EQ(0, creator->SetEncryption(-4, "o", "u", PD_CIPHER_AES, 16, 1));
    ASSERT_EQ(PD_SAVE_OK, creator->Save(PathIn("enc.pdf").c_str(), nullptr, nullptr));
    int status = -1;
    // The encrypted copy is opened with the user password, so what follows shows that
    // `ClearSecurity` works without the owner password.
    DocumentPtr encrypted = LoadDocument(PathIn("enc.pdf"), &status, "u");
    ASSERT_EQ(PD_LOAD_OK, status);
    ASSERT_EQ(1, encrypted->IsEncrypted());

    CreatorPtr clearer(PDSDK_NewCreator());
    clearer->Attach(encrypted.get(), 0);
    clearer->ClearSecurity();
    ASSERT_EQ(PD_SAVE_OK, clearer->Save(PathIn("clear.pdf").c_str(), nullptr, nullptr));
    DocumentPtr clear = LoadDocument(PathIn("clear.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(0, clear->IsEncrypted());
    EXPECT_EQ(0, RunQpdf({"--check", PathIn("clear.pdf")}));

    // Without a security call the security the document has is kept.
    DocumentPtr reloaded = LoadDocument(PathIn("enc.pdf"), &status, "u");
    CreatorPtr keeper(PDSDK_NewCreator());
    keeper->Attach(reloaded.get(), 0);
    ASSERT_EQ(PD_SAVE_OK, keeper->Save(PathIn("kept.pdf").c_str(), nullptr, nullptr));
    // The file is tried without a password first; a successful load with "u" alone wouldn't show
    // that it is still encrypted.
    LoadDocument(PathIn("kept.pdf"), &status);
    EXPECT_EQ(PD_LOAD_PASSWORD, status);
    LoadDocument(PathIn("kept.pdf"), &status, "u");
    EXPECT_EQ(PD_LOAD_OK, status);
}

TEST_F(CreatorTest, IncrementalSaveKeepsTheEarlierBytes)
{
    WriteBlankPdf(PathIn("base.pdf"), 2);
    const std::string before = ReadFileBytes(PathIn("base.pdf"));
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("base.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    // This change gives the incremental save something to append.
    ASSERT_EQ(0, document->SetModDate("D:20240305090702"));

    ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), PathIn("copy.pdf"), PD_CREATE_INCREMENTAL));
    const std::string copy = ReadFileBytes(PathIn("copy.pdf"));
    ASSERT_GT(copy.size(), before.size());
    // An incremental save may only add to the file, so the original must be its exact beginning.
    // The search in the next check starts at the end of the old bytes, so the new value has to be
    // in the added part.
    EXPECT_EQ(before, copy.substr(0, before.size()));
    EXPECT_NE(std::string::npos, copy.find("D:20240305090702", before.size()));
    EXPECT_EQ(0, RunQpdf({"--check", PathIn("copy.pdf")}));

    // A second change, saved incrementally onto the document's own file, follows the first.
    ASSERT_EQ(0, document->SetModDate("D:20250101000000"));
    // On disk base.pdf still has only its original bytes, because the first change went to
    // copy.pdf. The document remembers that earlier addition, so this save has to write both, and
    // the result begins with the whole of copy.pdf.
    ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), PathIn("base.pdf"), PD_CREATE_INCREMENTAL));
    const std::string after = ReadFileBytes(PathIn("base.pdf"));
    ASSERT_GT(after.size(), copy.size());
    EXPECT_EQ(copy, after.substr(0, copy.size()));
    EXPECT_EQ(0, RunQpdf({"--check", PathIn("base.pdf")}));
    DocumentPtr reread = LoadDocument(PathIn("base.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(2, reread->CountPages());
}

TEST_F(CreatorTest, WritingEncryptedCopiesLeavesTheOpenDocumentReadable)
{
    WriteBlankPdf(PathIn("plain.pdf"), 5);
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("plain.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    // The document has been loaded but its pages haven't been asked for. Writing with two
    // different ciphers in a row would show if a creator left its key behind in the open document,
    // since later reads from the plain file would then be decrypted wrongly.
    for (int cipher : {PD_CIPHER_AES_256, PD_CIPHER_RC4}) {
        CreatorPtr creator(PDSDK_NewCreator());
        creator->Attach(document.get(), 0);
        ASSERT_EQ(0, creator->SetEncryption(-4, "o", "u", cipher, cipher == PD_CIPHER_RC4 ? 16 : 32, 1));
        ASSERT_EQ(PD_SAVE_OK, creator->Save(PathIn("enc.pdf").c_str(), nullptr, nullptr));
    }
    // The pages not read yet still come from the plain file, undamaged.
    EXPECT_EQ(0, document->IsEncrypted());
    // Every page is fetched, because objects are read from the file on demand and damage would
    // show only in those actually read.
    for (int i = 0; i < 5; ++i) {
        PagePtr page(document->GetPage(i));
        ASSERT_TRUE(page);
        EXPECT_FLOAT_EQ(200, page->GetWidth());
    }
    // The last save sets no encryption. The copy must open without a password, which shows that
    // the earlier settings stayed with their creators.
    ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), PathIn("again.pdf"), 0));
    LoadDocument(PathIn("again.pdf"), &status);
    EXPECT_EQ(PD_LOAD_OK, status);
    EXPECT_EQ(0, RunQpdf({"--check", PathIn("again.pdf")}));
}

TEST_F(CreatorTest, IncrementalSaveCannotChangeSecurityOrStartFromNothing)
{
    DocumentPtr fresh(PDSDK_NewDocument());
    ASSERT_EQ(0, fresh->CreateNew(10, 10, 1));
    // A document made in memory has no earlier bytes that an addition could follow.
    EXPECT_EQ(PD_SAVE_BAD_SETTINGS, SaveWith(fresh.get(), PathIn("x.pdf"), PD_CREATE_INCREMENTAL));

    WriteBlankPdf(PathIn("base.pdf"), 1);
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("base.pdf"), &status);
    CreatorPtr creator(PDSDK_NewCreator());
    creator->Attach(document.get(), PD_CREATE_INCREMENTAL);
    // `SetEncryption` accepts the values, as they are fine in themselves; the conflict with an
    // incremental save is reported by `Save`.
    ASSERT_EQ(0, creator->SetEncryption(-4, "o", "u", PD_CIPHER_AES, 16, 1));
    EXPECT_EQ(PD_SAVE_BAD_SETTINGS, creator->Save(PathIn("y.pdf").c_str(), nullptr, nullptr));
    // The list also rules out temporary files from either refused save, not just x.pdf and y.pdf.
    EXPECT_EQ((std::set<std::string>{"base.pdf"}), FolderEntries());
}

TEST_F(CreatorTest, SavingOverTheOpenFileThenTakingItUpAgain)
{
    WriteBlankPdf(PathIn("doc.pdf"), 3);
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("doc.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    // The page is taken before the save and kept throughout, to see whether a pointer that a
    // caller already holds survives the change of file. Its handle is noted for the comparison at
    // the end.
    PagePtr page(document->GetPage(2));
    const int handle = page->GetHandle();

    CreatorPtr creator(PDSDK_NewCreator());
    creator->Attach(document.get(), PD_CREATE_COMPRESS | PD_CREATE_COMPRESS_RESOURCES);
    creator->ClearSecurity();
    ASSERT_EQ(0, creator->SetEncryption(-4, "owner", "user", PD_CIPHER_AES_256, 32, 1));
    ASSERT_EQ(PD_SAVE_OK, creator->Save(PathIn("doc.pdf").c_str(), nullptr, nullptr));
    // The save replaced the file it was reading from and left no temporary file beside it.
    EXPECT_EQ((std::set<std::string>{"doc.pdf"}), FolderEntries());

    // Still usable before it takes the file up again.
    EXPECT_EQ(3, document->CountPages());
    EXPECT_EQ(0, page->Parse());

    // `Close(1)` comes before `Load` on the same object, so the pages handed out stay connected to
    // their document. No password is passed to `Load`, although the file is now encrypted.
    document->Close(1);
    ASSERT_EQ(PD_LOAD_OK, document->Load(PathIn("doc.pdf").c_str(), 1));
    EXPECT_EQ(1, document->IsEncrypted());
    EXPECT_EQ(1, document->HasOwnerRights());  // taken up with the owner password written
    EXPECT_EQ(3, document->CountPages());
    // The page handed out before the save now reads from the new file.
    EXPECT_EQ(handle, page->GetHandle());
    // The page was parsed just before the close, so a 0 here shows that the content from the old
    // file was dropped and is read again on the next `Parse`.
    EXPECT_EQ(0, page->IsParsed());
    EXPECT_EQ(0, page->Parse());
    EXPECT_EQ(0, RunQpdf({"--check", "--password=user", PathIn("doc.pdf")}));
}

TEST_F(CreatorTest, DocumentStaysUsableAfterCloseWithoutReload)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 2));
    ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), PathIn("a.pdf"), 0));
    // After `Close(1)` no `Load` follows, as when a caller stops halfway. Counting, parsing and
    // saving must go on working from what the document still holds.
    document->Close(1);
    EXPECT_EQ(2, document->CountPages());
    PagePtr page(document->GetPage(1));
    ASSERT_TRUE(page);
    EXPECT_EQ(0, page->Parse());
    EXPECT_EQ(PD_SAVE_OK, SaveWith(document.get(), PathIn("b.pdf"), 0));
}

TEST_F(CreatorTest, FailedReopenKeepsTheDocumentInMemory)
{
    WriteBlankPdf(PathIn("doc.pdf"), 2);
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("doc.pdf"), &status);
    document->Close(1);
    // The file is damaged only after the close, so the failing `Load` is the first to see it. The
    // document must then still have its two pages and be able to write them to another file.
    WriteFileBytes(PathIn("doc.pdf"), "damaged");
    EXPECT_EQ(PD_LOAD_FORMAT_ERROR, document->Load(PathIn("doc.pdf").c_str(), 1));
    EXPECT_EQ(2, document->CountPages());
    EXPECT_EQ(PD_SAVE_OK, SaveWith(document.get(), PathIn("rescued.pdf"), 0));
}

// Cancels at the report number cancelAt (0 = never) and records what it heard.
class RecordingProgress final : public IPD_SaveProgress {
public:
    explicit RecordingProgress(int cancelAt) : m_cancelAt(cancelAt) {}
    int IsCancelled() override { return m_cancelled; }
    void SetRange(float from, float to) override
    {
        rangeFrom = from;
        rangeTo = to;
    }
    // Each report is recorded before the decision, so the one that triggers the cancel is counted
    // too. The answer is given twice, as the return value and through `IsCancelled`.
    int SetPosition(float position) override
    {
        positions.push_back(position);
        // With `m_cancelAt` at 0 the condition is never true. Once set, `m_cancelled` isn't reset,
        // so an object used for a second save reports a cancel from the start.
        if (m_cancelAt && static_cast<int>(positions.size()) >= m_cancelAt)
            m_cancelled = 1;
        return m_cancelled;
    }
    std::vector<float> positions;
    // The value -1 is in neither of the expected bounds, so reading 0 and 100 later proves that
    // `SetRange` was called.
    float rangeFrom = -1, rangeTo = -1;

private:
    int m_cancelAt;
    int m_cancelled = 0;
};

// Gives the same answer to every question and counts them, so a test can tell a pause that said no
// from one that was never asked.
class CountingPause final : public IPD_Pause {
public:
    explicit CountingPause(int answer) : m_answer(answer) {}
    int NeedToPauseNow() override
    {
        ++asked;
        return m_answer;
    }
    int asked = 0;

private:
    int m_answer;
};

TEST_F(CreatorTest, ProgressRunsFromZeroToAHundred)
{
    DocumentPtr document(PDSDK_NewDocument());
    // The 400 pages give the writer enough work for more than one report; the check for at least
    // two below depends on it.
    ASSERT_EQ(0, document->CreateNew(100, 100, 400));
    RecordingProgress progress(0);
    ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), PathIn("p.pdf"), 0, nullptr, &progress));
    EXPECT_EQ(0, progress.rangeFrom);
    EXPECT_EQ(100, progress.rangeTo);
    ASSERT_GE(progress.positions.size(), 2u);
    // Neighbouring reports may be equal but may not go backwards.
    for (size_t i = 1; i < progress.positions.size(); ++i)
        EXPECT_LE(progress.positions[i - 1], progress.positions[i]);
    EXPECT_EQ(100, progress.positions.back());
}

TEST_F(CreatorTest, PauseDecidesWhenProgressIsReported)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 400));
    // A pause that always answers 0 holds back the reports during writing. The count of questions
    // shows that it was consulted and that the reports weren't missing for another reason.
    CountingPause never(0);
    RecordingProgress progress(0);
    ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), PathIn("p.pdf"), 0, &never, &progress));
    EXPECT_GT(never.asked, 0);
    EXPECT_EQ(std::vector<float>{100}, progress.positions);  // only the completion
}

struct CancelCase {
    const char* name;
    int cancelAt;  // 1 = the first report during writing; 99 = effectively the final report
};

class CreatorCancel : public CreatorTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(CreatorCancel, LeavesNoOutputAndTheOldFileUntouched)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 400));
    WriteFileBytes(PathIn("target.pdf"), "old content");
    RecordingProgress counter(0);
    // A first save without a cancel counts the reports, because their number isn't known
    // beforehand. The case for the last report then cancels at that number, which relies on the
    // same document giving the same number of reports again.
    ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), PathIn("count.pdf"), 0, nullptr, &counter));
    const int reports = static_cast<int>(counter.positions.size());
    ASSERT_GE(reports, 2);
    // The counting file is removed so that the folder check at the end sees only what the
    // cancelled saves left.
    std::remove(PathIn("count.pdf").c_str());

    // 99 is a marker and not a report number; it is replaced by the count just taken.
    RecordingProgress progress(GetParam().cancelAt == 99 ? reports : GetParam().cancelAt);
    EXPECT_EQ(PD_SAVE_CANCELLED, SaveWith(document.get(), PathIn("target.pdf"), 0, nullptr, &progress));
    // Even a cancel at the last report must come before the old file is replaced, so its content
    // has to be intact.
    EXPECT_EQ("old content", ReadFileBytes(PathIn("target.pdf")));
    // The same progress object is used again and is already cancelled, so this save is stopped
    // from the outset. It covers the case where no file existed at the target.
    EXPECT_EQ(PD_SAVE_CANCELLED, SaveWith(document.get(), PathIn("new.pdf"), 0, nullptr, &progress));
    EXPECT_EQ((std::set<std::string>{"target.pdf"}), FolderEntries());
}

INSTANTIATE_TEST_SUITE_P(Moments, CreatorCancel,
                         testing::Values(CancelCase{"first_report", 1}, CancelCase{"last_report", 99}),
                         [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(CreatorTest, FailuresEndInTheirStatus)
{
    // Two ways to have nothing to save give the same status: a creator without a document, and a
    // document that was neither loaded nor created.
    CreatorPtr unattached(PDSDK_NewCreator());
    EXPECT_EQ(PD_SAVE_NO_DOCUMENT, unattached->Save(PathIn("a.pdf").c_str(), nullptr, nullptr));
    DocumentPtr empty(PDSDK_NewDocument());
    EXPECT_EQ(PD_SAVE_NO_DOCUMENT, SaveWith(empty.get(), PathIn("a.pdf"), 0));

    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(10, 10, 1));
    // The folder "missing" doesn't exist and isn't created by the save. An empty path also ends in
    // the status for file errors.
    EXPECT_EQ(PD_SAVE_FILE_ERROR, SaveWith(document.get(), PathIn("missing/a.pdf"), 0));
    EXPECT_EQ(PD_SAVE_FILE_ERROR, SaveWith(document.get(), "", 0));
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(CreatorTest, FlagsProduceFilesQpdfAccepts)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 3));
    // Each flag value gets a file name of its own, and the value is printed on failure to tell
    // which combination went wrong.
    for (int flags : {0, 2, 8, 10, 12, 14}) {
        const std::string path = PathIn("f" + std::to_string(flags) + ".pdf");
        ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), path, flags)) << flags;
        EXPECT_EQ(0, RunQpdf({"--check", path})) << flags;
    }
}


// A file that opens but that MuPDF's writer cannot write: a cross-reference entry points at
// garbage, and after MuPDF's repair the object is nowhere, so every write (MuPDF's own clean
// too) stopped at it and the file could never be saved. The object is written as null, which is
// what every reader makes of it, and the page survives.
TEST_F(CreatorTest, AnObjectThatCannotBeReadIsWrittenAsNull)
{
    // The catalog refers to object 5 through /Extra, so the lost object is in use and can't just
    // be left out as unused.
    std::string bytes = BuildPdf({"<< /Type /Catalog /Pages 2 0 R /Extra 5 0 R >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>",
                                  "<< /Length 22 >>\nstream\n0 g 10 10 100 100 re f\nendstream",
                                  "<< /Lost true >>"});
    const size_t at = bytes.find("5 0 obj");
    ASSERT_NE(at, std::string::npos);
    // "garbage" is as long as "5 0 obj", 7 characters, so the offsets in the cross-reference table
    // stay right and only this one object can't be found.
    bytes.replace(at, 7, "garbage");
    const std::string source = PathIn("unreadable.pdf");
    WriteFileBytes(source, bytes);
    int status = -1;
    DocumentPtr document = LoadDocument(source, &status);
    ASSERT_EQ(PD_LOAD_OK, status);

    const std::string saved = PathIn("saved.pdf");
    // The same open document is saved twice, so the second round also shows that the first left it
    // in a state that can be written.
    for (int flags : {PD_CREATE_COMPRESS | PD_CREATE_COMPRESS_RESOURCES, 0}) {
        CreatorPtr creator(PDSDK_NewCreator());
        ASSERT_EQ(0, creator->Attach(document.get(), flags));
        ASSERT_EQ(PD_SAVE_OK, creator->Save(saved.c_str(), nullptr, nullptr)) << creator->GetFailureMessage();
        DocumentPtr reread = LoadDocument(saved, &status);
        ASSERT_EQ(PD_LOAD_OK, status);
        EXPECT_EQ(1, reread->CountPages());
        EXPECT_EQ(0, RunQpdf({"--check", saved})) << flags;
    }
}

// A document without pages (all deleted, or made so) is written with a page tree of its own, an
// empty /Pages node, so that readers and qpdf accept the file.
TEST_F(CreatorTest, ADocumentWithoutPagesGetsAnEmptyPageTree)
{
    const std::string source = PathIn("one.pdf");
    WriteBlankPdf(source, 2);
    int status = -1;
    DocumentPtr loaded = LoadDocument(source, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    IPD_PageOrganizer* organizer = loaded->GetPageOrganizer();
    ASSERT_NE(organizer, nullptr);
    ASSERT_EQ(0, organizer->DeletePages(0, 2));
    // The organizer is released before the saves; the deletion stays with the document.
    organizer->Release();
    DocumentPtr made(PDSDK_NewDocument());
    // A page count of 0 is valid and makes the second kind of document without pages.
    ASSERT_EQ(0, made->CreateNew(100, 100, 0));
    // The page tree's object points at garbage: MuPDF opens the file, finds no page, and the
    // writer stops at the lost object; written without it, the tree was null.
    std::string bytes = BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>"});
    // Again the replacement has the length of the original text, so the other objects keep their
    // offsets.
    bytes.replace(bytes.find("2 0 obj"), 7, "garbage");
    WriteFileBytes(PathIn("lost-tree.pdf"), bytes);
    DocumentPtr lostTree = LoadDocument(PathIn("lost-tree.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    // Three documents with three flag values make nine saves. A file is overwritten when the next
    // document uses the same flags, which is fine because it has been checked by then.
    for (IPD_Document* document : {loaded.get(), made.get(), lostTree.get()}) {
        for (int flags : {0, int(PD_CREATE_REMOVE_UNUSED), PD_CREATE_COMPRESS | PD_CREATE_COMPRESS_RESOURCES}) {
            const std::string path = PathIn("empty" + std::to_string(flags) + ".pdf");
            ASSERT_EQ(PD_SAVE_OK, SaveWith(document, path, flags));
            EXPECT_EQ(0, RunQpdf({"--check", path})) << flags << ReadFileBytes(path);
            DocumentPtr reread = LoadDocument(path, &status);
            EXPECT_EQ(PD_LOAD_OK, status) << flags;
        }
    }
}

// The empty name is a name like any other: here the key of the page's own entry and the name its
// content draws a form by. MuPDF's compact writer wrote `/ 5 0 R` as `/5 0 R` (a key "5" and a
// broken dictionary), so the square vanished in every reader and qpdf warned of a non-name key.
TEST_F(CreatorTest, AnEmptyNameIsWrittenSoThatEveryReaderReadsItBack)
{
    const std::string content = "q 1 0 0 1 50 50 cm / Do Q";
    const std::string form = "0 g 0 0 100 100 re f";
    const std::string source = PathIn("empty-name.pdf");
    // Objects 3, 4 and 5 are the page, its content and the form. Besides the two uses that draw,
    // the page has the empty name as a key with a plain number, and in /Tag as an array element
    // before a number and right before the closing bracket, where a missing space would matter in
    // different ways.
    ASSERT_TRUE(WritePdf(source, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
                                  "/Resources << /XObject << / 5 0 R >> >> /Contents 4 0 R / 7 /Tag [/ 1 /] >>",
                                  "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                                      "\nendstream",
                                  "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length " +
                                      std::to_string(form.size()) + " >>\nstream\n" + form + "\nendstream"}));
    // The check is the same for the source and each saved file, so a reader that can't draw the
    // source would be noticed before any save is blamed.
    const auto squareDrawn = [](const std::string& path) {
        for (Reader reader : kEveryReader) {
            // At 72 dpi a point is a pixel, so the page is 200 wide. The areas compared stay 5
            // pixels away from the edges of the square, which may be blended.
            const GreyRaster page = DrawFirstPage(reader, path, 72);
            EXPECT_EQ(200, page.width) << ReaderName(reader);
            // The square fills 50..150 in both directions; the rest of the page stays white.
            EXPECT_GT(DarkShare(page, 55, 55, 145, 145), 0.95) << ReaderName(reader) << " " << path;
            EXPECT_LT(DarkShare(page, 0, 0, 45, 200), 0.01) << ReaderName(reader) << " " << path;
        }
    };
    squareDrawn(source);

    struct Case {
        const char* name;
        int flags;
    };
    for (const Case& c : {Case{"plain", 0}, Case{"as the program saves", 14}, Case{"appended", PD_CREATE_INCREMENTAL}}) {
        SCOPED_TRACE(c.name);
        const std::string copy = PathIn(std::string("copy-") + std::to_string(c.flags) + ".pdf");
        // Each round works on a fresh copy, because the appending save writes into the file it was
        // loaded from and would otherwise change the source for later rounds.
        WriteFileBytes(copy, ReadFileBytes(source));
        int status = -1;
        DocumentPtr document = LoadDocument(copy, &status);
        ASSERT_EQ(PD_LOAD_OK, status);
        // The edited page is what an appending save writes again.
        IPD_PageOrganizer* organizer = document->GetPageOrganizer();
        // The square is centred on a square page, so a quarter turn leaves the picture as it was
        // and `squareDrawn` can be used unchanged on the result.
        ASSERT_EQ(0, organizer->SetPageRotation(0, 1));
        organizer->Release();
        const std::string saved = PathIn(std::string("saved-") + std::to_string(c.flags) + ".pdf");
        // An incremental save goes back onto the file it extends; the other two write a new one.
        ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), c.flags & PD_CREATE_INCREMENTAL ? copy : saved, c.flags));
        const std::string written = c.flags & PD_CREATE_INCREMENTAL ? copy : saved;

        EXPECT_EQ(0, RunQpdf({"--check", written})) << QpdfOutput({"--check", written});
        // Object 3 is the page in the source and is looked up by that number after the save too.
        // The spaces in the expected texts are those of qpdf's output, so the checks hold for
        // whatever spacing the file itself has.
        const std::string page = QpdfOutput({"--show-object=3", written});
        EXPECT_NE(std::string::npos, page.find("/ 7")) << page;
        EXPECT_NE(std::string::npos, page.find("/XObject << / 5 0 R >>")) << page;
        EXPECT_NE(std::string::npos, page.find("/Tag [ / 1 / ]")) << page;
        EXPECT_EQ(std::string::npos, page.find("WARNING")) << page;
        squareDrawn(written);
    }
}

// Only what holds an empty name is written spaced out; every other save stays compact.
TEST_F(CreatorTest, DocumentsWithoutAnEmptyNameAreWrittenCompact)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 2));
    const std::string path = PathIn("compact.pdf");
    ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), path, 14));
    // A dictionary written spaced out begins with `<<` and a line break, so the absence of that
    // pair is the sign of compact writing.
    EXPECT_EQ(std::string::npos, ReadFileBytes(path).find("<<\n")) << ReadFileBytes(path);
}

// A save killed on the way (kill -9, a crash) leaves its hidden temporary file beside the
// document, and the system drops the lock the save held on it. The next save of that document
// removes such files; a save in progress (its file held, here by this test) and files of other
// names stay.
TEST_F(CreatorTest, TheNextSaveRemovesTemporaryFilesLeftByADeadSave)
{
    DocumentPtr document(PDSDK_NewDocument());
    ASSERT_EQ(0, document->CreateNew(100, 100, 1));
    const std::string target = PathIn("doc.pdf");
    // The first two names fit the pattern of a dead save: a dot, the document's name, another dot
    // and six characters. The third fits too but is locked below. The others differ in one respect
    // each: another document's name, seven characters at the end, or no leading dot.
    for (const char* name : {".doc.pdf.Ab12Cd", ".doc.pdf.zz9ZZ9", ".doc.pdf.Live99", ".other.pdf.Ab12Cd",
                             ".doc.pdf.toolong", "doc.pdf.Ab12Cd"})
        WriteFileBytes(PathIn(name), "half a file");
    // A `flock` lock belongs to the open file and not to the process, so the save meets this lock
    // as a foreign one although it runs in the same process. A descriptor opened for reading is
    // enough for an exclusive lock.
    const int live = ::open(PathIn(".doc.pdf.Live99").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(0, ::flock(live, LOCK_EX));

    ASSERT_EQ(PD_SAVE_OK, SaveWith(document.get(), target, 0));
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"doc.pdf", ".doc.pdf.Live99", ".other.pdf.Ab12Cd",
                                                       ".doc.pdf.toolong", "doc.pdf.Ab12Cd"}));
    ::close(live);
    // Closing the descriptor dropped the lock, so the file now counts as left by a dead save. The
    // return value of 1 is the number of files removed, as the two others went during the save.
    EXPECT_EQ(1, PDSDK_RemoveStaleSaveFiles(target.c_str()));
    EXPECT_EQ(0, FolderEntries().count(".doc.pdf.Live99"));
}

}  // namespace
}  // namespace orvend::test
