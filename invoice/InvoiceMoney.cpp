#include "invoice/InvoiceMoney.h"

#include <QLocale>

#include <limits>

namespace invoice_money {

bool AddCents(qint64 a, qint64 b, qint64* sum)
{
    return !__builtin_add_overflow(a, b, sum);
}

bool ParseCents(const QString& input, qint64* cents)
{
    QString text = input.trimmed();
    text.remove(QChar(0x00A5)).remove(QChar(0xFFE5)).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole.isEmpty() || fraction.size() > 2 || (point >= 0 && fraction.isEmpty()))
        return false;
    qint64 value = 0;
    for (const QString& part : {whole, fraction.leftJustified(2, QLatin1Char('0'))}) {
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            if (__builtin_mul_overflow(value, qint64(10), &value) ||
                __builtin_add_overflow(value, qint64(c.unicode() - '0'), &value))
                return false;
        }
    }
    *cents = negative ? -value : value;
    return true;
}

bool ParseInvoiceAmount(const QString& text, qint64* cents)
{
    qint64 value = 0;
    if (!ParseCents(text, &value) || value > kMaxInvoiceCents || value < -kMaxInvoiceCents)
        return false;
    *cents = value;
    return true;
}

QString FormatCents(qint64 cents)
{
    // The magnitude as unsigned, so that the smallest 64-bit value formats too.
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString LocaleCents(qint64 cents)
{
    const QLocale locale;
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    return (negative ? locale.negativeSign() : QString()) + locale.toString(qulonglong(magnitude / 100)) +
        locale.decimalPoint() + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString LocaleAmount(const QString& text)
{
    qint64 cents = 0;
    return ParseCents(text, &cents) ? LocaleCents(cents) : text;
}

}  // namespace invoice_money
