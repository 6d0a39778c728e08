#pragma once
// The conventions of the interface language: dates, numbers, sizes and percentages are shown as
// the language the user chose writes them, whatever locale the process was started in (an
// English interface on a German desktop writes "97.59%", a German one "97,59 %"). Formats that
// belong to a document or a file (the dates a header writes, numbers in settings) are not these.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>

// The locale of an interface language (its id in the language table); the built-in texts
// (0) are Simplified Chinese.
QLocale InterfaceLocaleOf(uint16_t languageId);

// Makes the interface language's locale the default one (QLocale()), which the program's
// formats below and Qt's own controls (spin boxes) follow. Start-up calls it once the language
// is loaded, before any window is made.
void ApplyInterfaceLocale(uint16_t languageId);

// A percentage with at most `decimals` decimals, trailing zeros dropped, and the sign where the
// language puts it: "87.5%", "87,5 %", "%87,5".
QString LocalePercent(double percent, int decimals = 2);

// The sign of a percentage as the language writes it, before the number (Turkish) or after it
// (with a no-break space where the language sets it apart): for a number typed in a spin box.
QString LocalePercentPrefix();
QString LocalePercentSuffix();

// A number with exactly `decimals` decimals in the language's digits and separators.
QString LocaleNumber(double value, int decimals);

// A file size in KB or MB with two decimals ("137.14 KB", "137,14 KB"); anything under a
// kilobyte reads "1 KB".
QString LocaleFileSize(qint64 bytes);

// The day a file was changed, as a list shows it: day and month in the language's order for a
// day of this year ("12/16", "16.12"), the language's short date with the year otherwise.
QString LocaleListDate(const QDate& date, const QDate& today = QDate::currentDate());
