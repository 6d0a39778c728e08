// Attachments: the embedded files of the name tree and of file attachment annotations, listed,
// read out, added, deleted and described, through a save checked by qpdf; and safe names.
#include <sys/stat.h>

#include "engine/IPD_AttachmentMgr.h"
#include "tests/engine/DocumentTestSupport.h"
#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

using AttachmentsPtr = EngineRef<IPD_AttachmentMgr>;

// Puts dict between the angle brackets as it stands, so callers pass bare entries. The length is
// counted from data alone: "hello notes\n" gives /Length 12, and the newline added before
// endstream lies outside that count.
std::string StreamWith(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Two pages. The name tree (whose root lists itself among its kids) holds notes.txt (described,
// dated, claiming a size of 999 for 12 bytes) and report.pdf (hex-encoded "Hello"); page 2 has a
// file attachment annotation with a popup, for a file named "../../evil.sh".
std::string AttachedPdf()
{
    // References such as "5 0 R" fit only if each string is numbered by its place in this list,
    // starting at 1: the catalog is 1, the name tree root 5, the script's stream 12. A new object
    // therefore belongs at the end, or every later reference must be renumbered. Neighbouring
    // literals without a comma between them join into one object.
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 5 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [10 0 R 11 0 R] >>",
        "<< /Kids [6 0 R 5 0 R] >>",
        "<< /Names [(notes.txt) 7 0 R (report.pdf) << /Type /Filespec /UF (report.pdf) /EF << /F 9 0 R >> >>] "
        "/Limits [(notes.txt) (report.pdf)] >>",
        "<< /Type /Filespec /F (notes.txt) /Desc (Meeting notes) /EF << /F 8 0 R >> >>",
        StreamWith("/Type /EmbeddedFile /Params << /Size 999 /CreationDate (D:20240101000000Z) "
               "/ModDate (D:20240202000000Z) >>",
               "hello notes\n"),
        StreamWith("/Filter /ASCIIHexDecode", "48656C6C6F>"),
        "<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /Popup 11 0 R /Contents (click) "
        "/FS << /Type /Filespec /F (../../evil.sh) /EF << /F 12 0 R >> >> >>",
        "<< /Type /Annot /Subtype /Popup /Rect [40 40 100 100] /Parent 10 0 R >>",
        StreamWith("/Type /EmbeddedFile", "#!/bin/sh\n"),
    });
}

// Asks for the size first and then reads into a buffer of exactly that size. A negative size
// becomes a marker text, which fails the caller's comparison readably instead of turning into a
// huge string length.
std::string DataOf(IPD_AttachmentMgr* attachments, int index)
{
    const int64_t size = attachments->GetDataSize(index);
    if (size < 0)
        return "<unreadable>";
    std::string data(static_cast<size_t>(size), '\0');
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(size, attachments->ReadData(index, data.data(), size));
    return data;
}

// Every attachment as "name|description|size|date|page".
std::vector<std::string> Listing(IPD_AttachmentMgr* attachments)
{
    std::vector<std::string> rows;
    // The first name is wrapped in std::string so that the following + signs join text. A missing
    // description or date leaves its field empty, and an entry of the name tree shows page -1, as
    // in "report.pdf||5||-1".
    for (int i = 0; i < attachments->CountAttachments(0); ++i)
        rows.push_back(std::string(attachments->GetFileName(i)) + "|" + attachments->GetDescription(i) + "|" +
                       std::to_string(attachments->GetDataSize(i)) + "|" + attachments->GetDateString(i) + "|" +
                       std::to_string(attachments->GetPageIndex(i)));
    return rows;
}

class AttachmentTest : public EngineDocumentTest {
protected:
    // Writes the sample into the test's folder and loads it from there. The tests declare their
    // attachment manager after the document, so the manager is released first.
    DocumentPtr Open()
    {
        WriteFileBytes(PathIn("in.pdf"), AttachedPdf());
        int status = -1;
        DocumentPtr document = LoadDocument(PathIn("in.pdf"), &status);
        EXPECT_EQ(PD_LOAD_OK, status);
        return document;
    }
};

TEST_F(AttachmentTest, ListsEveryAttachmentAsTheFileHasIt)
{
    // The expected rows fix several rules at once: name tree entries come before annotations, the
    // root that lists itself neither loops nor repeats entries, and the size is that of the
    // decoded data (12, not the claimed 999; 5 for the hex text). The name "../../evil.sh" is
    // listed unchanged, and its page 1 is the second page, counted from zero.
    DocumentPtr document = Open();
    AttachmentsPtr attachments(PDSDK_CreateAttachmentMgr(document.get()));
    ASSERT_TRUE(attachments);
    EXPECT_EQ(3, attachments->CountAttachments(1));
    EXPECT_EQ((std::vector<std::string>{
                  "notes.txt|Meeting notes|12|D:20240202000000Z|-1",
                  "report.pdf||5||-1",
                  "../../evil.sh||10||1",
              }),
              Listing(attachments.get()));
    // The rows carry the modification date, so the creation date is checked separately.
    EXPECT_STREQ("D:20240101000000Z", attachments->GetCreationDateString(0));
    EXPECT_EQ("hello notes\n", DataOf(attachments.get(), 0));
    EXPECT_EQ("Hello", DataOf(attachments.get(), 1));
}

TEST_F(AttachmentTest, SavesDataToAFileAndReportsAFailedWrite)
{
    DocumentPtr document = Open();
    AttachmentsPtr attachments(PDSDK_CreateAttachmentMgr(document.get()));
    // Index 2 is the annotation's file. The data goes to the path the caller gives; the
    // attachment's own name, with its parent folders, plays no part in it.
    ASSERT_EQ(0, attachments->SaveToFile(2, PathIn("out.sh").c_str()));
    EXPECT_EQ("#!/bin/sh\n", ReadFileBytes(PathIn("out.sh")));
    EXPECT_NE(0, attachments->SaveToFile(2, PathIn("no-such-folder/out.sh").c_str()));
    // Only indexes 0 to 2 exist. The stat call below must fail too, since a refused index may not
    // leave an empty file behind.
    EXPECT_NE(0, attachments->SaveToFile(7, PathIn("out7").c_str()));
    struct stat info {};
    EXPECT_NE(0, ::stat(PathIn("out7").c_str(), &info));
}

TEST_F(AttachmentTest, AddedFilesSurviveSaveWithUniqueNames)
{
    DocumentPtr document = Open();
    // The length is given because the text holds a zero byte: 6 + 1 + 4 + 1 = 12 bytes, where a
    // plain C string would end after "binary".
    const std::string bytes("binary\0data\xff", 12);
    WriteFileBytes(PathIn("data.bin"), bytes);
    {
        // The inner scope releases the manager before the save, so the rows read back can come
        // only from what was put into the document.
        AttachmentsPtr attachments(PDSDK_CreateAttachmentMgr(document.get()));
        ASSERT_EQ(3, attachments->CountAttachments(1));
        // The return value on success is the new entry's index, here 3 because three entries
        // exist, and not a zero status. The creation date is passed before the modification date.
        EXPECT_EQ(3,
                  attachments->AddAttachment(PathIn("data.bin").c_str(), "Added \xE4\xB8\xAD", "D:20230101",
                                             "D:20230615120000+08'00'"));
        // Adding the same file again keeps both copies: the second gets " (2)" before its
        // extension. Null for the description and dates leaves those fields empty.
        EXPECT_EQ(4, attachments->AddAttachment(PathIn("data.bin").c_str(), nullptr, nullptr, nullptr));
        // The earlier indexes stay; the new files follow.
        EXPECT_STREQ("notes.txt", attachments->GetFileName(0));
        EXPECT_STREQ("data.bin", attachments->GetFileName(3));
        EXPECT_STREQ("data (2).bin", attachments->GetFileName(4));
        EXPECT_EQ(bytes, DataOf(attachments.get(), 3));
    }
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    AttachmentsPtr reread(PDSDK_CreateAttachmentMgr(saved.get()));
    // After reloading, the name tree's entries come in name order, so the added files no longer
    // stand last. "data (2).bin" precedes "data.bin" because a space sorts before a full stop,
    // which moves data.bin from index 3 to 1.
    EXPECT_EQ((std::vector<std::string>{
                  "data (2).bin||12||-1",
                  "data.bin|Added \xE4\xB8\xAD|12|D:20230615120000+08'00'|-1",
                  "notes.txt|Meeting notes|12|D:20240202000000Z|-1",
                  "report.pdf||5||-1",
                  "../../evil.sh||10||1",
              }),
              Listing(reread.get()));
    EXPECT_STREQ("D:20230101", reread->GetCreationDateString(1));
    EXPECT_EQ(bytes, DataOf(reread.get(), 1));
}

TEST_F(AttachmentTest, DocumentWithoutAttachmentsGetsItsFirst)
{
    WriteBlankPdf(PathIn("blank.pdf"), 1);
    WriteFileBytes(PathIn("a.txt"), "abc");
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("blank.pdf"), &status);
    {
        AttachmentsPtr attachments(PDSDK_CreateAttachmentMgr(document.get()));
        EXPECT_EQ(0, attachments->CountAttachments(1));
        // The 0 expected here is the index of the first entry. The document starts with no
        // attachments, so the addition must also create the place that holds them.
        EXPECT_EQ(0, attachments->AddAttachment(PathIn("a.txt").c_str(), "", nullptr, nullptr));
    }
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    AttachmentsPtr reread(PDSDK_CreateAttachmentMgr(saved.get()));
    EXPECT_EQ((std::vector<std::string>{"a.txt||3||-1"}), Listing(reread.get()));
}

TEST_F(AttachmentTest, DeletesMoveLaterIndexesDownAndTakeTheAnnotationWithItsPopup)
{
    DocumentPtr document = Open();
    {
        AttachmentsPtr attachments(PDSDK_CreateAttachmentMgr(document.get()));
        ASSERT_EQ(3, attachments->CountAttachments(1));
        // Removing notes.txt shifts the others down by one: report.pdf goes from 1 to 0 and the
        // script from 2 to 1. A caller that deletes several entries must allow for this after each
        // call.
        EXPECT_EQ(0, attachments->DeleteAttachment(0));
        EXPECT_EQ(2, attachments->CountAttachments(0));
        EXPECT_STREQ("report.pdf", attachments->GetFileName(0));
        EXPECT_STREQ("../../evil.sh", attachments->GetFileName(1));
        EXPECT_EQ(0, attachments->DeleteAttachment(1));
        // The same index fails the second time, because only index 0 is left.
        EXPECT_NE(0, attachments->DeleteAttachment(1));
        EXPECT_EQ(1, attachments->CountAttachments(0));
        // The annotations are counted in the open document, before any save, so the deletion must
        // already have reached the page. Removing only the file annotation would leave the popup
        // and a count of 1.
        PagePtr page(document->GetPage(1));
        EXPECT_EQ(0, page->GetAnnotList()->Count());  // the annotation and its popup
    }
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    AttachmentsPtr reread(PDSDK_CreateAttachmentMgr(saved.get()));
    EXPECT_EQ((std::vector<std::string>{"report.pdf||5||-1"}), Listing(reread.get()));
}

TEST_F(AttachmentTest, DescriptionsAreSetAndRemoved)
{
    DocumentPtr document = Open();
    {
        AttachmentsPtr attachments(PDSDK_CreateAttachmentMgr(document.get()));
        ASSERT_EQ(3, attachments->CountAttachments(1));
        // An empty text removes the description, while null is refused further down. The reloaded
        // rows also show that changing descriptions leaves names, sizes and dates as they were.
        EXPECT_EQ(0, attachments->SetDescription(0, ""));
        EXPECT_EQ(0, attachments->SetDescription(1, "Quarterly \xE6\x8A\xA5\xE5\x91\x8A"));
        EXPECT_EQ(0, attachments->SetDescription(2, "A script"));
        // Index 3 is one past the last of the three entries.
        EXPECT_NE(0, attachments->SetDescription(3, "none"));
        EXPECT_NE(0, attachments->SetDescription(0, nullptr));
    }
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    AttachmentsPtr reread(PDSDK_CreateAttachmentMgr(saved.get()));
    EXPECT_EQ((std::vector<std::string>{
                  "notes.txt||12|D:20240202000000Z|-1",
                  "report.pdf|Quarterly \xE6\x8A\xA5\xE5\x91\x8A|5||-1",
                  "../../evil.sh|A script|10||1",
              }),
              Listing(reread.get()));
}

TEST_F(AttachmentTest, RefusedAdditionsChangeNothing)
{
    DocumentPtr document = Open();
    AttachmentsPtr attachments(PDSDK_CreateAttachmentMgr(document.get()));
    ASSERT_EQ(3, attachments->CountAttachments(1));
    // A successful addition would return 3, which is also not zero, so the two counts at the end
    // are what show that nothing was added.
    EXPECT_NE(0, attachments->AddAttachment(PathIn("missing.txt").c_str(), nullptr, nullptr, nullptr));
    EXPECT_NE(0, attachments->AddAttachment(m_dir.c_str(), nullptr, nullptr, nullptr));  // a folder
    EXPECT_NE(0, attachments->AddAttachment(nullptr, nullptr, nullptr, nullptr));
    // Counted with both arguments, so that neither way of asking shows a trace of the refused
    // files.
    EXPECT_EQ(3, attachments->CountAttachments(0));
    EXPECT_EQ(3, attachments->CountAttachments(1));
}

struct NameCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    // A plain pointer, because null is one of the inputs tested.
    const char* input;
    std::string expected;
};

class SafeAttachmentName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeAttachmentName, KeepsOnlyASafeBaseName)
{
    EXPECT_EQ(GetParam().expected, PDSDK_SafeAttachmentName(GetParam().input));
}

// Both slash and backslash end a folder part. When nothing usable is left, as with "folder/", ".."
// or null, the name becomes "attachment", but a leading dot as in ".bashrc" stays. Control and
// text direction characters are dropped whole, so the escape byte goes while the printable "[0m"
// after it remains. Bytes that are not valid UTF-8 become one underscore each: two bad bytes give
// "__.txt".
INSTANTIATE_TEST_SUITE_P(Attachments, SafeAttachmentName,
                         testing::Values(NameCase{"plain", "report.pdf", "report.pdf"},
                                         NameCase{"parentFolders", "../../etc/passwd", "passwd"},
                                         NameCase{"absolutePath", "/home/user/.bashrc", ".bashrc"},
                                         NameCase{"windowsPath", "C:\\Users\\a\\..\\evil.exe", "evil.exe"},
                                         NameCase{"endsInSeparator", "folder/", "attachment"},
                                         NameCase{"dotDot", "..", "attachment"}, NameCase{"dot", " . ", "attachment"},
                                         NameCase{"empty", "", "attachment"}, NameCase{"null", nullptr, "attachment"},
                                         NameCase{"controlCharacters", "a\nb\tc\x1b[0m\x7f.txt", "abc[0m.txt"},
                                         NameCase{"c1Control", "x\xC2\x85y.txt", "xy.txt"},
                                         NameCase{"bidiOverride", "invoice\xE2\x80\xAEtxt.exe", "invoicetxt.exe"},
                                         NameCase{"malformedUtf8", "\xff\xfe.txt", "__.txt"},
                                         NameCase{"trimmed", "  spaced name.txt  ", "spaced name.txt"},
                                         NameCase{"chinese", "\xE6\x8A\xA5\xE5\x91\x8A.pdf",
                                                  "\xE6\x8A\xA5\xE5\x91\x8A.pdf"}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(SafeAttachmentNameLength, CutsBetweenCharactersAndKeepsTheExtension)
{
    // 304 bytes must shrink to 255: the 4 of ".pdf" are kept and the stem is cut to 251.
    const std::string longAscii = std::string(300, 'a') + ".pdf";
    EXPECT_EQ(std::string(251, 'a') + ".pdf", PDSDK_SafeAttachmentName(longAscii.c_str()));
    std::string longChinese;
    // 300 bytes of stem plus 4 make 304. The limit leaves 251 bytes for the stem, which is not a
    // multiple of three, so at most 83 characters (249 bytes) fit, for a name of 253 bytes.
    for (int i = 0; i < 100; ++i)
        longChinese += "\xE4\xB8\xAD";  // three bytes each
    longChinese += ".txt";
    const std::string safe = PDSDK_SafeAttachmentName(longChinese.c_str());
    EXPECT_LE(safe.size(), 255u);
    EXPECT_EQ(0u, (safe.size() - 4) % 3);  // whole characters only
    EXPECT_EQ(".txt", safe.substr(safe.size() - 4));
}

}  // namespace
}  // namespace orvend::test
