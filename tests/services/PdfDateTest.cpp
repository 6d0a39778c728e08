/*
 * Checks how CPdfDate parses, formats and displays PDF date texts, and how MakePdfDateString turns
 * an instant into one. Parsing tests start from Sentinel(), a fixed date, so a field that Parse
 * leaves alone shows up in the Format() result. The fixture sets the process-wide TZ variable to
 * UTC0 before each test and restores the old state afterwards. Tests about offsets call UseZone
 * first, because the dates they then build take their offset from the zone in force.
 */
#include <gtest/gtest.h>

#include "services/PdfDate.h"

#include <QLocale>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Runs a test under a fixed time zone given as a POSIX TZ rule (no zone files needed).
class PdfDateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string before UseZone calls setenv, which may invalidate the
        // pointer getenv returned. m_hadTz tells an unset variable from an empty one, so that
        // TearDown can restore either state.
        const char* previous = std::getenv("TZ");
        m_hadTz = previous != nullptr;
        m_previousTz = previous ? previous : "";
        UseZone("UTC0");
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_previousTz.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the rule it last read, so the restored variable has to be read again
        // here.
        tzset();
        // DisplayFollowsTheUserLocale changes the default locale for the whole process; later
        // tests must not inherit it.
        QLocale::setDefault(QLocale::c());
    }
    static void UseZone(const char* rule)
    {
        setenv("TZ", rule, 1);
        tzset();
    }

    // A date whose every field differs from what any parse below writes.
    static CPdfDate Sentinel()
    {
        CPdfDate date;
        date.year = 1999;
        date.month = 11;
        date.day = 22;
        date.hour = 21;
        date.minute = 43;
        date.second = 54;
        date.offsetHours = 9;
        date.offsetMinutes = 15;
        // The sign has its own field because an hour of 0 cannot carry one: -00'30' is hours 0,
        // minutes 30 and this flag set.
        date.offsetNegative = false;
        return date;
    }

private:
    bool m_hadTz = false;
    std::string m_previousTz;
};

TEST_F(PdfDateTest, CompleteTextsParseAndFormatBack)
{
    const struct {
        const char* text;
        int offsetHours;
        int offsetMinutes;
        const char* formatted;
    } cases[] = {
        {"D:20240315123456+08'00'", 8, 0, "D:20240315123456+08'00'"},
        {"D:20240315123456-03'30'", -3, 30, "D:20240315123456-03'30'"},
        {"D:20240315123456Z", 0, 0, "D:20240315123456+00'00'"},
        {"D:20240315123456Z00'00'", 0, 0, "D:20240315123456+00'00'"},
        {"D:20240315123456+8'00'", 8, 0, "D:20240315123456+08'00'"},
        {"D:20240315123456+05'45", 5, 45, "D:20240315123456+05'45'"},
        // Under one hour west of UTC: the sign must survive.
        {"D:20240315123456-00'30'", 0, 30, "D:20240315123456-00'30'"},
    };
    for (const auto& c : cases) {
        // A fresh sentinel for each case keeps a value parsed in the round before from passing for
        // one parsed now.
        CPdfDate date = Sentinel();
        date.Parse(c.text);
        EXPECT_EQ(date.year, 2024) << c.text;
        EXPECT_EQ(date.month, 3);
        EXPECT_EQ(date.day, 15);
        EXPECT_EQ(date.hour, 12);
        EXPECT_EQ(date.minute, 34);
        EXPECT_EQ(date.second, 56);
        EXPECT_EQ(date.offsetHours, c.offsetHours) << c.text;
        EXPECT_EQ(date.offsetMinutes, c.offsetMinutes) << c.text;
        // Format always writes two-digit hours and a closing apostrophe, so +8'00' comes back as
        // +08'00' and Z as +00'00'.
        EXPECT_EQ(date.Format(), QString::fromLatin1(c.formatted));
    }
}

TEST_F(PdfDateTest, ShortTextsSetOnlyTheFieldsTheyGive)
{
    CPdfDate date = Sentinel();
    date.Parse("D:20240315");
    EXPECT_EQ(date.Format(), QStringLiteral("D:20240315214354+09'15'"));

    date = Sentinel();
    // Only the year is replaced: 1999-11-22 becomes 2024-11-22, and time and offset stay as the
    // sentinel had them.
    date.Parse("D:2024");
    EXPECT_EQ(date.Format(), QStringLiteral("D:20241122214354+09'15'"));

    date = Sentinel();
    date.Parse("D:20240315123456");  // no offset: the earlier one stays
    EXPECT_EQ(date.Format(), QStringLiteral("D:20240315123456+09'15'"));

    date = Sentinel();
    date.Parse("D:20240315123456X08'00'");  // an unknown sign ends the parse
    EXPECT_EQ(date.Format(), QStringLiteral("D:20240315123456+09'15'"));
}

TEST_F(PdfDateTest, SeparatorsInsideTheDateAreSkipped)
{
    CPdfDate plain = Sentinel();
    plain.Parse("D:20240315123456");
    CPdfDate separated = Sentinel();
    // The hyphens here stand before the time is complete, so they must not be taken for the sign
    // of an offset. Both dates keep the sentinel's +09'15'.
    separated.Parse("D:2024-03-15 12:34:56");
    EXPECT_EQ(separated.Format(), plain.Format());
}

TEST_F(PdfDateTest, TextWithoutDigitsChangesNothing)
{
    for (const char* text : {"", "D:", "no date here"}) {
        CPdfDate date = Sentinel();
        date.Parse(text);
        EXPECT_EQ(date.Format(), Sentinel().Format()) << text;
    }
    CPdfDate date = Sentinel();
    // A null text must behave like an empty one and leave the date as it was.
    date.Parse(nullptr);
    EXPECT_EQ(date.Format(), Sentinel().Format());
}

TEST_F(PdfDateTest, LocalOffsetComesFromTheTimeZone)
{
    const struct {
        const char* zone;
        int hours;
        int minutes;
        const char* suffix;
    } cases[] = {
        {"CST-8", 8, 0, "+08'00'"},    {"IST-5:30", 5, 30, "+05'30'"}, {"NST3:30", -3, 30, "-03'30'"},
        {"XHH0:30", 0, 30, "-00'30'"}, {"UTC0", 0, 0, "+00'00'"},
    };
    for (const auto& c : cases) {
        UseZone(c.zone);
        // A POSIX rule gives what is added to local time to reach UTC, so its sign is the reverse
        // of the PDF one: CST-8 yields +08'00' and NST3:30 yields -03'30'.
        const CPdfDate now;
        EXPECT_EQ(now.offsetHours, c.hours) << c.zone;
        EXPECT_EQ(now.offsetMinutes, c.minutes) << c.zone;
        EXPECT_TRUE(now.Format().endsWith(QString::fromLatin1(c.suffix))) << c.zone;
    }
}

TEST_F(PdfDateTest, OffsetIncludesDaylightSavingOfTheDate)
{
    // One hour east of UTC, two from the last Sunday in March to the last Sunday in October. The
    // offset must follow the given date, not the day the test runs.
    UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const CPdfDate summer(QDateTime(QDate(2024, 7, 1), QTime(12, 0, 5)));
    EXPECT_EQ(summer.Format(), QStringLiteral("D:20240701120005+02'00'"));
    const CPdfDate winter(QDateTime(QDate(2024, 1, 15), QTime(8, 30)));
    EXPECT_EQ(winter.Format(), QStringLiteral("D:20240115083000+01'00'"));
}

TEST_F(PdfDateTest, TextConstructorKeepsTheCurrentTimeWhereTheTextStops)
{
    UseZone("IST-5:30");
    // The text gives no time, so hour, minute and second come from the clock and are not compared.
    // This zone has no daylight saving, which makes the offset the same on every day.
    const CPdfDate date("D:20240315");
    EXPECT_EQ(date.year, 2024);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.day, 15);
    EXPECT_EQ(date.offsetHours, 5);
    EXPECT_EQ(date.offsetMinutes, 30);
}

TEST_F(PdfDateTest, ToTimeTreatsFieldsAsLocalTimeAndNormalises)
{
    CPdfDate epoch("D:19700101000000Z");
    EXPECT_EQ(epoch.ToTime(), 0);

    UseZone("CST-8");
    // 08:00 local time under CST-8 is 00:00 UTC, hence 0, whichever offset the text states.
    EXPECT_EQ(CPdfDate("D:19700101080000+08'00'").ToTime(), 0);  // the offset takes no part
    EXPECT_EQ(CPdfDate("D:19700101080000-05'00'").ToTime(), 0);

    // Month 13 of 2023 runs over into January 2024, so the result equals that of 2024-01-01
    // 21:43:54.
    CPdfDate month13 = Sentinel();
    month13.year = 2023;
    month13.month = 13;
    month13.day = 1;
    EXPECT_EQ(month13.ToTime(), CPdfDate("D:20240101214354").ToTime());

    QDateTime local;
    ASSERT_TRUE(month13.ToSystemTime(local));
    EXPECT_EQ(local.date(), QDate(2024, 1, 1));
    EXPECT_EQ(local.time(), QTime(21, 43, 54));
}

TEST_F(PdfDateTest, DisplayFollowsTheUserLocale)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    CPdfDate date = Sentinel();
    date.Parse("D:20240305070809-03'30'");

    // With the last argument true only the date is shown, even though the second argument asks for
    // the offset.
    const QString dateOnly = CPdfDate::FormatForDisplay(date, true, true);
    EXPECT_EQ(dateOnly, QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat));
    EXPECT_FALSE(dateOnly.contains(u' '));

    const QString plain = CPdfDate::FormatForDisplay(date, false, false);
    EXPECT_TRUE(plain.startsWith(dateOnly + u' ')) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("07:08:09"))) << plain.toStdString();

    const QString withOffset = CPdfDate::FormatForDisplay(date, true, false);
    EXPECT_EQ(withOffset, plain + QStringLiteral(" -03:30"));

    // The hour is 0 here, so the minus must come from the sign flag and not from the hour.
    date.Parse("D:20240305070809-00'30'");
    EXPECT_TRUE(CPdfDate::FormatForDisplay(date, true, false).endsWith(QStringLiteral(" -00:30")));
}

TEST_F(PdfDateTest, AnnotationDatesCarryTheOffsetOfTheirInstant)
{
    // 2024-07-01 10:00:05 UTC and 2024-01-15 07:30:00 UTC.
    const std::time_t summer = 1719828005;
    const std::time_t winter = 1705303800;
    const struct {
        const char* zone;
        std::time_t instant;
        const char* expected;
    } cases[] = {
        // Daylight saving is part of the offset: a summer instant in Berlin is two hours east.
        {"CET-1CEST,M3.5.0,M10.5.0/3", summer, "D:20240701120005+02'00'"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", winter, "D:20240115083000+01'00'"},
        {"EST5EDT,M3.2.0,M11.1.0", summer, "D:20240701060005-04'00'"},
        {"IST-5:30", winter, "D:20240115130000+05'30'"},
        {"UTC0", summer, "D:20240701100005+00'00'"},
        {"NST3:30", winter, "D:20240115040000-03'30'"},
    };
    for (const auto& c : cases) {
        UseZone(c.zone);
        EXPECT_EQ(MakePdfDateString(c.instant), QByteArray(c.expected)) << c.zone;
    }
    UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Without an argument the text depends on the clock, so only its length of 23 characters can
    // be compared.
    EXPECT_EQ(MakePdfDateString().size(), QByteArray("D:20240701120005+02'00'").size());
}

}  // namespace
