// The settings file model: what a round trip keeps, how damaged files are told apart, lists.
#include <gtest/gtest.h>

#include "services/SettingsIniFile.h"

namespace {

// Parses the bytes, sets one integer and gives back the whole file, so a test can see what a write
// does to the lines it did not touch.
QByteArray Rewritten(const QByteArray& bytes, const char* section, const char* name, int value)
{
    CSettingsIniFile file = CSettingsIniFile::Parse(bytes);
    file.SetInt(QString::fromLatin1(section), QString::fromLatin1(name), value);
    return file.Serialise();
}

}  // namespace

TEST(SettingsIniFileTest, LinesTheParserDoesNotUnderstandSurviveAWrite)
{
    const QByteArray before = "; written by hand\n"
                              "stray text before any section\n"
                              "[NavPanel]\n"
                              "# a comment\n"
                              "\"IsExpand\"=dword:zz\n"
                              "\"Good\"=dword:00000007\n"
                              "no quotes=1\n"
                              "\n"
                              "[]\n"
                              "\"UnderANamelessHeader\"=dword:00000001\n"
                              "[ViewHistory]\n"
                              "\"AlwaysShowFloatBar\"=dword:00000001\n";
    // The new value goes after the last line of its section that is not blank, so it follows "no
    // quotes=1" and not the empty line. Sections are written with a blank line after them, which
    // is why one appears before [ViewHistory] and at the end.
    const QByteArray after = Rewritten(before, "NavPanel", "Added", 2);
    EXPECT_EQ(QByteArray("; written by hand\n"
                         "stray text before any section\n"
                         "[NavPanel]\n"
                         "# a comment\n"
                         "\"IsExpand\"=dword:zz\n"
                         "\"Good\"=dword:00000007\n"
                         "no quotes=1\n"
                         "\"Added\"=dword:00000002\n"
                         "\n"
                         "[]\n"
                         "\"UnderANamelessHeader\"=dword:00000001\n"
                         "\n"
                         "[ViewHistory]\n"
                         "\"AlwaysShowFloatBar\"=dword:00000001\n"
                         "\n"),
              after);
    // Kept is not read: the damaged value and the line under the nameless header count for nothing.
    const CSettingsIniFile file = CSettingsIniFile::Parse(after);
    // dword:zz is no hexadecimal number: the line stays in the file, but a lookup finds no value.
    EXPECT_EQ(nullptr, file.Find("NavPanel", "IsExpand"));
    EXPECT_EQ(7, file.Find("NavPanel", "Good")->number);
    EXPECT_FALSE(file.HasSection("UnderANamelessHeader"));
}

TEST(SettingsIniFileTest, OwnFormatRoundTripsByteForByte)
{
    // The bytes are already in the form Serialise writes, with a blank line closing each section.
    // Text, binary values and a backslash in a section name must all come back unchanged.
    const QByteArray bytes = "[CmnSettings\\Lan]\n"
                             "\"lang_id\"=\"10d\"\n"
                             "\n"
                             "[History\\1]\n"
                             "\"FilePath\"=\"/a b/c.pdf\"\n"
                             "\"Blob\"=hex:01,ff\n"
                             "\n";
    EXPECT_EQ(bytes, CSettingsIniFile::Parse(bytes).Serialise());
}

TEST(SettingsIniFileTest, LinesEndingInCarriageReturnKeepIt)
{
    const QByteArray before = "[A]\r\n\"v\"=dword:00000001\r\n; note\r\n\r\n";
    const QByteArray after = Rewritten(before, "B", "w", 2);
    // The three kept lines hold on to their carriage returns. The blank line between sections and
    // the added section are written anew, with a plain line feed.
    EXPECT_EQ(QByteArray("[A]\r\n\"v\"=dword:00000001\r\n; note\r\n\n[B]\n\"w\"=dword:00000002\n\n"), after);
}

TEST(SettingsIniFileTest, Latin1BytesAreReadAndKeptAsTheyWere)
{
    // "Müller" as Latin-1: FC is no valid UTF-8.
    const QByteArray before = "[Author]\n\"Name\"=\"M\xFCller\"\n\n[Other]\n\"v\"=dword:00000001\n\n";
    const CSettingsIniFile file = CSettingsIniFile::Parse(before);
    // The value is readable although the file is not UTF-8: the byte FC is taken as Latin-1 and
    // becomes the same character that UTF-8 writes as C3 BC.
    EXPECT_EQ(QString::fromUtf8("M\xC3\xBCller"), file.Find("Author", "Name")->text);
    // Changing a value in another section must not re-encode this one. EF BF BD is the UTF-8 form
    // of the replacement character, which would show that the name had been decoded wrongly and
    // written back.
    const QByteArray after = Rewritten(before, "Other", "v", 2);
    EXPECT_TRUE(after.contains("\"Name\"=\"M\xFCller\"\n")) << after.constData();
    EXPECT_FALSE(after.contains("\xEF\xBF\xBD"));
    // Once the program changes the value it is written as UTF-8.
    CSettingsIniFile changed = CSettingsIniFile::Parse(before);
    changed.SetString("Author", "Name", QString::fromUtf8("M\xC3\xBCller-L\xC3\xBC"));
    EXPECT_TRUE(changed.Serialise().contains("\"Name\"=\"M\xC3\xBCller-L\xC3\xBC\"\n"));
}

TEST(SettingsIniFileTest, WritingTheStoredValueIsNoChange)
{
    CSettingsIniFile file = CSettingsIniFile::Parse("[A]\n\"i\"=dword:00000003\n\"s\"=\"x\"\n");
    // The setters return whether the file's content changed, which lets a caller leave out a
    // needless write. Section and value names match here although their case differs.
    EXPECT_FALSE(file.SetInt("a", "I", 3));
    EXPECT_FALSE(file.SetString("A", "s", "x"));
    EXPECT_TRUE(file.SetString("A", "i", "3"));  // another type is another value
    // Storing 0 under a new name is a change: an absent value is not the same as 0.
    EXPECT_TRUE(file.SetInt("A", "new", 0));
    EXPECT_FALSE(file.RemoveValue("A", "missing"));
    EXPECT_FALSE(file.RemoveTree("Missing"));
}

// The file's bytes and whether IsUnreadable must be true for them.
struct ReadabilityCase {
    QByteArray bytes;
    bool unreadable;
};

class SettingsIniReadabilityTest : public testing::TestWithParam<ReadabilityCase> {};

// One section header is enough to make a file readable, whatever else it holds. A file with no
// text beyond blank lines and comments is readable too; other content without a header is not.
TEST_P(SettingsIniReadabilityTest, UnreadableOnlyWhenNoSettingsFileAtAll)
{
    EXPECT_EQ(GetParam().unreadable, CSettingsIniFile::Parse(GetParam().bytes).IsUnreadable());
}

// The cases with zero bytes state their length, since a QByteArray built from a bare literal would
// stop at the first zero. The UTF-16 case would shrink from 10 bytes to 3.
INSTANTIATE_TEST_SUITE_P(Files, SettingsIniReadabilityTest,
                         testing::Values(ReadabilityCase{"", false}, ReadabilityCase{"\n\n", false},
                                         ReadabilityCase{"; only a comment\n", false}, ReadabilityCase{"[A]\n", false},
                                         ReadabilityCase{"\xEF\xBB\xBF[A]\n\"v\"=dword:00000001\n", false},
                                         ReadabilityCase{"junk\n[A]\nmore junk\n", false},
                                         // UTF-16 LE with its byte-order mark: "[A]\n"
                                         ReadabilityCase{QByteArray("\xFF\xFE[\0A\0]\0\n\0", 10), true},
                                         ReadabilityCase{QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), true},
                                         ReadabilityCase{"just some text\nwithout sections\n", true}));

TEST(SettingsIniFileTest, UtfBomIsNotPartOfTheFirstSection)
{
    const CSettingsIniFile file = CSettingsIniFile::Parse("\xEF\xBB\xBF[A]\n\"v\"=dword:00000001\n");
    // If the mark were left in front of the bracket, the header would not be recognised and the
    // value would belong to no section. The assertion also guards the dereference below.
    ASSERT_NE(nullptr, file.Find("A", "v"));
    EXPECT_EQ(1, file.Find("A", "v")->number);
}

TEST(SettingsIniFileTest, ListEntryAddedOnTopMovesTheOthersDown)
{
    CSettingsIniFile file = CSettingsIniFile::Parse("[RecentFiles\\1]\n\"File\"=\"/a.pdf\"\n\"Stick\"=dword:00000001\n"
                                                    "[RecentFiles\\2]\n\"File\"=\"/b.pdf\"\n");
    // FindListEntry counts from 0 while the sections are numbered from 1, so index 0 means
    // RecentFiles\1; -1 means no entry has that value.
    EXPECT_EQ(0, file.FindListEntry("RecentFiles", "File", "/a.pdf"));
    EXPECT_EQ(1, file.FindListEntry("RecentFiles", "File", "/b.pdf"));
    EXPECT_EQ(-1, file.FindListEntry("RecentFiles", "File", "/A.pdf"));  // case counts
    // Every entry moves down by one number and RecentFiles\1 is left without values, so the caller
    // has to fill it next, as is done here with /c.pdf.
    file.InsertListEntryOnTop("RecentFiles");
    EXPECT_EQ(QStringList(), file.ValueNames("RecentFiles\\1"));
    file.SetString("RecentFiles\\1", "File", "/c.pdf");
    EXPECT_EQ(QStringList({"1", "2", "3"}), file.ChildSections("RecentFiles"));
    EXPECT_EQ("/c.pdf", file.Find("RecentFiles\\1", "File")->text);
    EXPECT_EQ("/a.pdf", file.Find("RecentFiles\\2", "File")->text);
    EXPECT_EQ(1, file.Find("RecentFiles\\2", "Stick")->number);
    EXPECT_EQ("/b.pdf", file.Find("RecentFiles\\3", "File")->text);
    EXPECT_EQ(nullptr, file.Find("RecentFiles\\3", "Stick"));  // b had none: a's does not stay behind
}

TEST(SettingsIniFileTest, ListEntryOnTopOfAnEmptyList)
{
    CSettingsIniFile file;
    // With nothing to move down, the caller's first write to StarFile\1 starts the list.
    file.InsertListEntryOnTop("StarFile");
    file.SetString("StarFile\\1", "File", "/x.pdf");
    EXPECT_EQ(QStringList({"1"}), file.ChildSections("StarFile"));
    EXPECT_EQ(0, file.FindListEntry("StarFile", "File", "/x.pdf"));
}

// Twenty thousand sections: every one is found, and the file is read in one pass (the time is
// in the test's report line; the old parser looked up every section by a linear search).
TEST(SettingsIniFileTest, LargeFileIsReadWhole)
{
    constexpr int kSections = 20000;
    QByteArray bytes;
    // Each section stores its own number as eight hexadecimal digits; 20000 becomes 00004e20. A
    // section lost or mixed up with another would therefore give a wrong count or value.
    for (int i = 1; i <= kSections; ++i)
        bytes += "[History\\" + QByteArray::number(i) +
            "]\n\"Page\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0') + "\n\n";
    const CSettingsIniFile file = CSettingsIniFile::Parse(bytes);
    EXPECT_EQ(kSections, file.ChildSections("History").size());
    // The lookup uses lower-case names, so ignoring case has to work in the large file as well.
    EXPECT_EQ(kSections, file.Find("history\\20000", "page")->number);
    EXPECT_EQ(bytes, file.Serialise());
}
