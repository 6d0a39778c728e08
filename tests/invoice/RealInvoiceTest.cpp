// The recogniser on real invoices that nobody in this project made (tests/invoice/data/real; its
// README.md names each file's source), each file read as the assistant's import reads it and
// compared with its ten fields read by hand (expected.jsonl there); and on real invoices whose
// labels' font lost its Unicode map (tests/invoice/data/unmapped), which must read as the
// invoices they were made from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

#include "engine/PDSDK.h"
#include "invoice/InvoiceRecognizer.h"

namespace orvend::test {
namespace {

// The keys of expected.jsonl in the order of the assistant's fields (InvoiceField).
const std::array<const char*, kInvoiceFieldCount> kKeys = {"date",   "code",          "number", "buyer",  "buyer_tax_id",
                                                           "seller", "seller_tax_id", "item",   "amount", "total"};

QString RealDir()
{
    return QStringLiteral(ORVEND_SOURCE_DIR "/tests/invoice/data/real");
}

std::vector<QJsonObject> ExpectedInvoices()
{
    std::vector<QJsonObject> rows;
    QFile file(QDir(RealDir()).filePath(QStringLiteral("expected.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            rows.push_back(QJsonDocument::fromJson(line).object());
    return rows;
}

class RealInvoiceSetTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(PDF_LoadSDK(nullptr), 0); }
};

void ExpectInvoiceFields(const QString& path, const QJsonObject& row)
{
    const InvoiceRecognition got = RecognizeInvoiceFile(path, 0);
    ASSERT_EQ(got.status, InvoiceRecognition::Status::Recognised);
    for (size_t i = 0; i < kKeys.size(); ++i)
        EXPECT_EQ(got.fields[i].toStdString(), row.value(QLatin1String(kKeys[i])).toString().toStdString()) << kKeys[i];
}

// Every field of every file as read by hand.
TEST_F(RealInvoiceSetTest, FieldsAsReadByHand)
{
    const std::vector<QJsonObject> expected = ExpectedInvoices();
    ASSERT_GE(expected.size(), 39u);
    for (const QJsonObject& row : expected) {
        const QString file = row.value(QStringLiteral("file")).toString();
        SCOPED_TRACE(file.toStdString());
        ExpectInvoiceFields(QDir(RealDir()).filePath(file), row);
    }
}

// Labels printed in a font without a Unicode map (read as U+FFFD, or as "! \"# $" where the font
// numbers its glyphs from 0x21): the fields are found by their place in the form.
TEST_F(RealInvoiceSetTest, LabelsWithoutUnicodeMapReadByTheirPlace)
{
    const QDir unmapped(QStringLiteral(ORVEND_SOURCE_DIR "/tests/invoice/data/unmapped"));
    const QStringList files = unmapped.entryList({QStringLiteral("*_unmapped.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 4);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString source = QString(file).replace(QStringLiteral("_unmapped"), QString());
        for (const QJsonObject& row : ExpectedInvoices())
            if (row.value(QStringLiteral("file")).toString() == source)
                ExpectInvoiceFields(unmapped.filePath(file), row);
    }
}

}  // namespace
}  // namespace orvend::test
