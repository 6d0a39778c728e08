#pragma once
// Money as the invoice assistant adds it up: whole cents in 64 bits, read from and written as
// decimal text, so no amount ever loses a cent to floating point.
#include <QString>
#include <QtGlobal>

namespace invoice_money {

// "1234.5", "-88", "¥1,234.50" -> cents. False for text that is no amount with at most two
// decimals, or one beyond 64-bit cents.
bool ParseCents(const QString& text, qint64* cents);
// An amount an invoice can carry: at most 999999999999.99, the largest its amount in words can
// say (the highest unit written is 仟亿). Negative amounts stand on red-letter invoices.
inline constexpr qint64 kMaxInvoiceCents = 99999999999999;
// ParseCents within kMaxInvoiceCents either side.
bool ParseInvoiceAmount(const QString& text, qint64* cents);
// Two decimals, point as separator: 123450 -> "1234.50".
QString FormatCents(qint64 cents);
// As the interface language writes money: 123450 -> "1,234.50", "1.234,50" in German.
QString LocaleCents(qint64 cents);
// An amount of an invoice's text as LocaleCents writes it; text that is no amount as it stands.
QString LocaleAmount(const QString& text);
// a + b, false when the sum leaves 64-bit cents.
bool AddCents(qint64 a, qint64 b, qint64* sum);

}  // namespace invoice_money
