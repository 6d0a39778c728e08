#include "services/InterfaceLocale.h"

#include <cmath>

namespace {

struct LanguageLocale {
    uint16_t id;
    const char* locale;
};

// The language table's ids (services/LangService.cpp) and the locale each writes in.
constexpr LanguageLocale kLocales[] = {
    {1, "ar_AE"},  {2, "bg_BG"},  {3, "hu_HU"},  {4, "ca_ES"},  {5, "cs_CZ"},  {6, "zh_CN"},  {7, "zh_TW"},
    {8, "da_DK"},  {9, "nl_NL"},  {10, "en_US"}, {11, "et_EE"}, {12, "fi_FI"}, {13, "fr_FR"}, {14, "gl_ES"},
    {15, "de_DE"}, {16, "el_GR"}, {17, "it_IT"}, {18, "ko_KR"}, {19, "lv_LV"}, {20, "lt_LT"}, {21, "nb_NO"},
    {22, "pl_PL"}, {23, "pt_PT"}, {24, "pt_BR"}, {25, "ro_RO"}, {26, "ru_RU"}, {27, "sl_SI"}, {28, "es_ES"},
    {29, "sv_SE"}, {30, "tr_TR"}, {31, "he_IL"}, {32, "ja_JP"}, {33, "th_TH"}, {34, "ca_ES"}, {35, "ga_IE"},
    {36, "zh_HK"}, {37, "sr_RS"}, {38, "es_419"}, {39, "en_IN"},
};

// Languages that set the percent sign apart from the number (CLDR's percent patterns), and
// Turkish, which puts it first.
bool SpacedPercent(QLocale::Language language)
{
    switch (language) {
    case QLocale::German:
    case QLocale::French:
    case QLocale::Czech:
    case QLocale::Danish:
    case QLocale::NorwegianBokmal:
    case QLocale::Swedish:
    case QLocale::Russian:
    case QLocale::Spanish:
    case QLocale::Finnish:
    case QLocale::Bulgarian:
    case QLocale::Hungarian:
    case QLocale::Polish:
    case QLocale::Slovenian:
    case QLocale::Estonian:
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Catalan:
    case QLocale::Galician:
        return true;
    default:
        return false;
    }
}

// The short date format without its year and the separator that joined it to the rest.
QString WithoutYear(const QString& format)
{
    const qsizetype first = format.indexOf(u'y');
    if (first < 0)
        return format;
    qsizetype last = first;
    while (last + 1 < format.size() && format[last + 1] == u'y')
        ++last;
    qsizetype from = first, to = last + 1;
    if (first == 0) {
        while (to < format.size() && !format[to].isLetter())
            ++to;
    } else {
        while (from > 0 && !format[from - 1].isLetter())
            --from;
    }
    return (format.left(from) + format.mid(to)).trimmed();
}

}  // namespace

QLocale InterfaceLocaleOf(uint16_t languageId)
{
    for (const LanguageLocale& entry : kLocales)
        if (entry.id == languageId)
            return QLocale(QString::fromLatin1(entry.locale));
    return QLocale(QLocale::Chinese, QLocale::China);
}

void ApplyInterfaceLocale(uint16_t languageId)
{
    QLocale::setDefault(InterfaceLocaleOf(languageId));
}

QString LocaleNumber(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

QString LocalePercent(double percent, int decimals)
{
    const QLocale locale;
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(percent * scale) / scale;
    QString number = locale.toString(rounded, 'f', decimals);
    const QString point = locale.decimalPoint();
    if (decimals > 0 && number.contains(point)) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    return LocalePercentPrefix() + number + LocalePercentSuffix();
}

QString LocalePercentPrefix()
{
    const QLocale locale;
    return locale.language() == QLocale::Turkish ? locale.percent() : QString();
}

QString LocalePercentSuffix()
{
    const QLocale locale;
    if (locale.language() == QLocale::Turkish)
        return QString();
    return SpacedPercent(locale.language()) ? QChar(0x00A0) + locale.percent() : locale.percent();
}

QString LocaleFileSize(qint64 bytes)
{
    if (bytes >= 1048576)
        return LocaleNumber(double(bytes) / 1048576.0, 2) + QStringLiteral(" MB");
    if (bytes >= 1024)
        return LocaleNumber(double(bytes) / 1024.0, 2) + QStringLiteral(" KB");
    return QStringLiteral("1 KB");
}

QString LocaleListDate(const QDate& date, const QDate& today)
{
    const QLocale locale;
    if (!date.isValid())
        return QString();
    if (date.year() != today.year())
        return locale.toString(date, QLocale::ShortFormat);
    return locale.toString(date, WithoutYear(locale.dateFormat(QLocale::ShortFormat)));
}
