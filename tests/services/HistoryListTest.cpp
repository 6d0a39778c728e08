/*
 * Exercises the list of recently viewed files, first in memory and then through the settings
 * store. Most store tests fill a CViewHistoryList and call Save, then read the raw "History\N"
 * sections through CAppSettings or Load a second list and compare it with the first. Sections are
 * numbered from 1 while At counts from 0, so without gaps section N becomes index N-1. The last
 * test repeats the round trip under a locale with a decimal comma, because positions are stored as
 * text.
 */
#include "services/SettingsFixture.h"

#include "services/ViewHistoryList.h"

#include <QLocale>
#include <QProcess>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Sets only the path and page and leaves the other fields as CViewHistoryItem initialises them.
// The page given here is 0 by default, unlike the -1 that Load uses for a missing page.
CViewHistoryItem Record(const QString& path, int page = 0)
{
    CViewHistoryItem item;
    item.filePath = path;
    item.page = page;
    return item;
}

using HistoryListTest = SettingsFixture;

TEST_F(HistoryListTest, AddMovesTheFileToTheFrontWithItsLatestPosition)
{
    CViewHistoryList list;
    list.Add(Record(QStringLiteral("/a.pdf"), 1));
    list.Add(Record(QStringLiteral("/b.pdf"), 2));
    // Adding a known path again must replace its record: the count stays 2, page 1 becomes 7, and
    // the file moves ahead of /b.pdf.
    list.Add(Record(QStringLiteral("/a.pdf"), 7));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).filePath, QStringLiteral("/a.pdf"));
    EXPECT_EQ(list.At(0).page, 7);
    EXPECT_EQ(list.Find(QStringLiteral("/a.pdf"))->page, 7);
    // Find returns a null pointer for an unknown path, so callers have to check it before reading
    // a field.
    EXPECT_EQ(list.Find(QStringLiteral("/c.pdf")), nullptr);
}

TEST_F(HistoryListTest, PathsDifferingInCaseAreTwoRecords)
{
    CViewHistoryList list;
    list.Add(Record(QStringLiteral("/Doc.pdf"), 1));
    list.Add(Record(QStringLiteral("/doc.pdf"), 2));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find(QStringLiteral("/Doc.pdf"))->page, 1);
    EXPECT_EQ(list.Find(QStringLiteral("/DOC.pdf")), nullptr);
}

TEST_F(HistoryListTest, OnlyTheTwentyMostRecentFilesAreStored)
{
    CViewHistoryList list;
    // Files 1 to 25 are added in turn, so 25 is the newest. Keeping 20 of them leaves 25 down to
    // 6.
    for (int i = 1; i <= 25; ++i)
        list.Add(Record(QStringLiteral("/file%1.pdf").arg(i), i));
    list.Save();

    CAppSettings settings;
    EXPECT_EQ(settings.GetSubKeyCount(QStringLiteral("History")), 20);
    EXPECT_EQ(settings.GetString(QStringLiteral("History\\1"), QStringLiteral("FilePath")),
              QStringLiteral("/file25.pdf"));
    // Section N holds file 26-N, so section 20 holds file 6.
    EXPECT_EQ(settings.GetString(QStringLiteral("History\\20"), QStringLiteral("FilePath")),
              QStringLiteral("/file6.pdf"));
    // A section that does not exist reads as an empty string, which shows that no twenty-first
    // record was written.
    EXPECT_EQ(settings.GetString(QStringLiteral("History\\21"), QStringLiteral("FilePath")), QString());

    CViewHistoryList loaded;
    loaded.Load();
    ASSERT_EQ(loaded.Count(), 20);
    EXPECT_EQ(loaded.At(0).filePath, QStringLiteral("/file25.pdf"));
    EXPECT_EQ(loaded.At(19).page, 6);
}

TEST_F(HistoryListTest, SavingReplacesEveryEarlierRecord)
{
    CViewHistoryList list;
    for (int i = 0; i < 5; ++i)
        list.Add(Record(QStringLiteral("/old%1.pdf").arg(i)));
    list.Save();
    list.Clear();
    list.Add(Record(QStringLiteral("/new.pdf")));
    // The first Save left five sections. If this one merely overwrote section 1, sections 2 to 5
    // would survive and the count would be 5.
    list.Save();
    EXPECT_EQ(CAppSettings().GetSubKeyCount(QStringLiteral("History")), 1);
}

TEST_F(HistoryListTest, AllFieldsRoundTripInTheirStoredForm)
{
    CViewHistoryItem item = Record(QStringLiteral("/books/Ein Buch.pdf"), 12);
    // These fractions are exact in binary, so six decimals lose nothing on the way to text and
    // back.
    item.posX = 10.25f;
    item.posY = -3.5f;
    item.scale = 100.0f;
    // Neither 2 nor the 0 below is what Load assumes for a missing value (0 and 1), so a field
    // that is not stored shows up as a failure.
    item.showMode = 2;
    item.facing = 0;
    CViewHistoryList list;
    list.Add(item);
    list.Save();

    CAppSettings settings;
    EXPECT_EQ(settings.GetString(QStringLiteral("History\\1"), QStringLiteral("Scale")), QStringLiteral("100.000000"));
    EXPECT_EQ(settings.GetString(QStringLiteral("History\\1"), QStringLiteral("PosY")), QStringLiteral("-3.500000"));

    CViewHistoryList loaded;
    loaded.Load();
    ASSERT_EQ(loaded.Count(), 1);
    const CViewHistoryItem& back = loaded.At(0);
    EXPECT_EQ(back.filePath, item.filePath);
    EXPECT_EQ(back.page, 12);
    EXPECT_FLOAT_EQ(back.posX, 10.25f);
    EXPECT_FLOAT_EQ(back.posY, -3.5f);
    EXPECT_FLOAT_EQ(back.scale, 100.0f);
    EXPECT_EQ(back.showMode, 2);
    EXPECT_EQ(back.facing, 0);
}

TEST_F(HistoryListTest, MissingValuesTakeTheirDefaultsAndGapsAreSkipped)
{
    CAppSettings settings;
    settings.WriteString(QStringLiteral("History\\1"), QStringLiteral("FilePath"), QStringLiteral("/one.pdf"));
    settings.WriteInt(QStringLiteral("History\\2"), QStringLiteral("Page"), 4);  // no path: skipped
    settings.WriteString(QStringLiteral("History\\3"), QStringLiteral("FilePath"), QStringLiteral("/three.pdf"));
    // Three sub-sections are counted, so number 7 is never read.
    settings.WriteString(QStringLiteral("History\\7"), QStringLiteral("FilePath"), QStringLiteral("/seven.pdf"));

    CViewHistoryList list;
    list.Load();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0).filePath, QStringLiteral("/one.pdf"));
    // Section 2 has no path, so section 3 moves up to index 1 and no empty record is left between
    // them.
    EXPECT_EQ(list.At(1).filePath, QStringLiteral("/three.pdf"));
    EXPECT_EQ(list.At(0).page, -1);
    EXPECT_FLOAT_EQ(list.At(0).posX, 0.0f);
    EXPECT_FLOAT_EQ(list.At(0).scale, 100.0f);
    EXPECT_EQ(list.At(0).showMode, 0);
    EXPECT_EQ(list.At(0).facing, 1);
}

TEST(HistoryPositionText, ReadsTheLeadingDecimalNumber)
{
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"100.000000", 100.0f}, {"  12.5", 12.5f}, {"+2.25", 2.25f}, {"-0.5", -0.5f},
        {"12.5xyz", 12.5f},     {"abc", 0.0f},     {"", 0.0f},       {"1,5", 1.0f},
        {"1e2", 100.0f},        {"nan", 0.0f},     {"inf", 0.0f},
    };
    // Parsing skips leading blanks and stops at the first character that cannot continue the
    // number: "12.5xyz" gives 12.5 and "1,5" gives 1. Text with no usable number, "nan" and "inf"
    // all give 0.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CViewHistoryList::ParsePosition(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// Makes the process use a German locale (comma as decimal separator) for the C run-time and
// Qt, generating the locale into a scratch folder when the system has not got it.
class GermanLocale {
public:
    GermanLocale()
    {
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (!m_active) {
            const std::string dir = orvend::test::MakeScratchDir("locale-");
            const QString target = QString::fromStdString(dir) + QStringLiteral("/de_DE.utf8");
            const int status = QProcess::execute(
                QStringLiteral("localedef"),
                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"), target});
            if (status == 0) {
                // The C library looks in LOCPATH for locales, so it has to be set before setlocale
                // is tried again.
                setenv("LOCPATH", dir.c_str(), 1);
                m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
            }
        }
        // Qt keeps its own default locale, which setlocale does not change.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanLocale()
    {
        // Sets the plain "C" locale for whatever runs next in the process, not the one found at
        // construction.
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
    bool Active() const { return m_active; }

private:
    bool m_active = false;
};

TEST_F(HistoryListTest, CommaDecimalLocaleDoesNotCorruptPositions)
{
    // Has to live until the end of the test, so that both Save and Load run with the comma in
    // force.
    GermanLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no de_DE locale and localedef could not make one (package locales)";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%4f", 1.5);
    ASSERT_STREQ(printed, "1,500000");  // the locale really is in force

    CViewHistoryItem item = Record(QStringLiteral("/de.pdf"));
    // If the locale leaked into Save, this would be stored as "1,500000" and read back as 1.0.
    item.posX = 1.5f;
    item.scale = 125.75f;
    CViewHistoryList list;
    list.Add(item);
    list.Save();
    EXPECT_EQ(CAppSettings().GetString(QStringLiteral("History\\1"), QStringLiteral("PosX")),
              QStringLiteral("1.500000"));
    EXPECT_EQ(CAppSettings().GetString(QStringLiteral("History\\1"), QStringLiteral("Scale")),
              QStringLiteral("125.750000"));

    CViewHistoryList loaded;
    loaded.Load();
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_FLOAT_EQ(loaded.At(0).posX, 1.5f);
    EXPECT_FLOAT_EQ(loaded.At(0).scale, 125.75f);
}

}  // namespace
