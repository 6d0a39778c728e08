#pragma once
// A date in the PDF date format "D:YYYYMMDDHHmmSS+HH'mm'", as attachment dates store it.
//
// A plain value: fields are not validated, and whatever a parse or a caller puts in is written
// back as it stands. Parsing fills only the fields the text gives; the others keep their value
// (the current local time for a date made from text).
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <ctime>

class CPdfDate {
public:
    // The current local time with the current UTC offset.
    CPdfDate();
    // The current local time, then the fields that text gives.
    explicit CPdfDate(const char* text);
    // The date and clock time of localTime (taken as local wall time; milliseconds ignored)
    // with the UTC offset in force at that time.
    explicit CPdfDate(const QDateTime& localTime);

    void SetNow();
    void Parse(const char* text);

    // The fields as local time in seconds since the epoch; out-of-range fields are normalised
    // (month 13 is January of the next year). Daylight saving is decided by the date itself.
    int64_t ToTime() const;
    // The fields as a local date-time; false when they form no representable time.
    bool ToSystemTime(QDateTime& out) const;

    // "D:" + year, month, day, hour, minute, second + "+"/"-" + "HH'mm'".
    QString Format() const;

    // The date in the user's locale: short date, a blank, the time. dateOnly keeps the part
    // before the first blank; otherwise withOffset appends " +HH:mm" or " -HH:mm". "" when the
    // fields form no representable time.
    static QString FormatForDisplay(const CPdfDate& date, bool withOffset, bool dateOnly);

    // True when the offset is west of UTC; also for offsets under one hour (-00'30').
    bool IsOffsetNegative() const { return offsetHours < 0 || offsetNegative; }

    int16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    // Hours east of UTC, negative west of it; the minutes are always positive.
    int8_t offsetHours = 0;
    uint8_t offsetMinutes = 0;
    // Carries the sign when offsetHours is 0 (an offset of -00'30' would lose it otherwise).
    bool offsetNegative = false;

private:
    void SetOffsetSeconds(long secondsEastOfUtc);
};

// The user's short date, a blank and the user's time of day.
QString FormatLocalDateTime(const QDateTime& localTime);

// An instant as a PDF date of local time, "D:YYYYMMDDHHmmSS+HH'mm'", with the UTC offset in
// force at that instant (daylight saving included), as annotations' dates are written.
QByteArray MakePdfDateString(std::time_t instant);
// The current time as such a PDF date.
QByteArray MakePdfDateString();
