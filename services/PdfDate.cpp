#include "services/PdfDate.h"

#include <QLocale>
#include <QRegularExpression>

#include <cstdlib>
#include <ctime>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a field of up to width characters: digits are consumed; a non-digit ends the field, is
// counted, and stays. Returns whether the full width was counted.
bool ReadCounted(const char*& p, int width, int& value)
{
    value = 0;
    int counted = 0;
    while (counted < width && *p) {
        ++counted;
        if (!IsDigit(*p))
            break;
        value = value * 10 + (*p++ - '0');
    }
    return counted == width;
}

// Collects two digits, skipping any other characters before and between them. Returns whether
// two were found.
bool ReadTwoDigits(const char*& p, int& value)
{
    value = 0;
    int found = 0;
    while (found < 2 && *p) {
        if (IsDigit(*p)) {
            value = value * 10 + (*p - '0');
            ++found;
        }
        ++p;
    }
    return found == 2;
}

std::tm LocalBrokenDown(std::time_t when, bool* ok)
{
    tzset();
    std::tm parts{};
    *ok = localtime_r(&when, &parts) != nullptr;
    return parts;
}

QDateTime ToQDateTime(const std::tm& parts)
{
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec));
}

}  // namespace

CPdfDate::CPdfDate()
{
    SetNow();
}

CPdfDate::CPdfDate(const char* text)
{
    SetNow();
    Parse(text);
}

CPdfDate::CPdfDate(const QDateTime& localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    year = static_cast<int16_t>(date.year());
    month = static_cast<uint8_t>(date.month());
    day = static_cast<uint8_t>(date.day());
    hour = static_cast<uint8_t>(time.hour());
    minute = static_cast<uint8_t>(time.minute());
    second = static_cast<uint8_t>(time.second());
    // The offset of that moment, so that a summer date carries the summer offset.
    bool ok = false;
    const std::tm parts = LocalBrokenDown(static_cast<std::time_t>(ToTime()), &ok);
    SetOffsetSeconds(ok ? parts.tm_gmtoff : 0);
}

void CPdfDate::SetNow()
{
    bool ok = false;
    const std::tm parts = LocalBrokenDown(std::time(nullptr), &ok);
    if (!ok)
        return;
    year = static_cast<int16_t>(parts.tm_year + 1900);
    month = static_cast<uint8_t>(parts.tm_mon + 1);
    day = static_cast<uint8_t>(parts.tm_mday);
    hour = static_cast<uint8_t>(parts.tm_hour);
    minute = static_cast<uint8_t>(parts.tm_min);
    second = static_cast<uint8_t>(parts.tm_sec);
    // tm_gmtoff is the offset in force, daylight saving included.
    SetOffsetSeconds(parts.tm_gmtoff);
}

void CPdfDate::SetOffsetSeconds(long secondsEastOfUtc)
{
    offsetHours = static_cast<int8_t>(secondsEastOfUtc / 3600);
    offsetMinutes = static_cast<uint8_t>((std::labs(secondsEastOfUtc) % 3600) / 60);
    offsetNegative = secondsEastOfUtc < 0;
}

void CPdfDate::Parse(const char* text)
{
    if (!text)
        return;
    const char* p = text;
    while (*p && !IsDigit(*p))  // skips "D:"
        ++p;
    if (!*p)
        return;

    int value = 0;
    const bool fullYear = ReadCounted(p, 4, value);
    year = static_cast<int16_t>(value);
    if (!fullYear || !*p)
        return;

    uint8_t* const fields[] = {&month, &day, &hour, &minute, &second};
    for (uint8_t* field : fields) {
        const bool complete = ReadTwoDigits(p, value);
        *field = static_cast<uint8_t>(value);
        if (!complete || !*p)
            return;
    }

    const char sign = *p++;
    if (sign == 'Z') {
        offsetHours = 0;
        offsetMinutes = 0;
        offsetNegative = false;
        return;
    }
    if (sign != '+' && sign != '-')
        return;
    const bool negative = sign == '-';

    const bool fullHours = ReadCounted(p, 2, value);
    offsetHours = static_cast<int8_t>(negative ? -value : value);
    offsetNegative = negative;
    if (!fullHours || !*p)
        return;
    if (*p++ != '\'')
        return;
    ReadCounted(p, 2, value);
    offsetMinutes = static_cast<uint8_t>(value);
}

int64_t CPdfDate::ToTime() const
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;  // let the date decide between standard and daylight time
    return static_cast<int64_t>(std::mktime(&parts));
}

bool CPdfDate::ToSystemTime(QDateTime& out) const
{
    const int64_t when = ToTime();
    if (when == -1)
        return false;
    bool ok = false;
    const std::tm parts = LocalBrokenDown(static_cast<std::time_t>(when), &ok);
    if (!ok)
        return false;
    out = ToQDateTime(parts);
    return out.isValid();
}

QString CPdfDate::Format() const
{
    return QString::asprintf("D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", year, month, day, hour, minute, second,
                             IsOffsetNegative() ? '-' : '+', std::abs(offsetHours), offsetMinutes);
}

QString CPdfDate::FormatForDisplay(const CPdfDate& date, bool withOffset, bool dateOnly)
{
    QDateTime local;
    if (!date.ToSystemTime(local))
        return QString();
    QString text = FormatLocalDateTime(local);
    if (dateOnly) {
        const qsizetype blank = text.indexOf(u' ');
        if (blank > 0)
            text.truncate(blank);
    } else if (withOffset) {
        text += date.IsOffsetNegative() ? QStringLiteral(" -") : QStringLiteral(" +");
        text += QString::asprintf("%02d:%02d", std::abs(date.offsetHours), date.offsetMinutes);
    }
    return text;
}

QString FormatLocalDateTime(const QDateTime& localTime)
{
    // The locale's full time of day (with seconds), without the time-zone name that Qt's long
    // format may carry.
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return locale.toString(localTime.date(), QLocale::ShortFormat) + u' ' +
        locale.toString(localTime.time(), timeFormat.trimmed());
}

QByteArray MakePdfDateString(std::time_t instant)
{
    bool ok = false;
    const std::tm parts = LocalBrokenDown(instant, &ok);
    if (!ok)
        return QByteArray();
    // tm_gmtoff is the offset of that very instant, so a summer date carries the summer offset
    // (the zone's standard offset alone would be an hour off for half the year).
    const long east = parts.tm_gmtoff;
    return QString::asprintf("D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", parts.tm_year + 1900, parts.tm_mon + 1,
                             parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, east < 0 ? '-' : '+',
                             std::labs(east) / 3600, (std::labs(east) % 3600) / 60)
        .toLatin1();
}

QByteArray MakePdfDateString()
{
    return MakePdfDateString(std::time(nullptr));
}
