// The recogniser on real invoices that nobody in this project made (tests/invoice/data/real; its
// README.md names each file's source), each file read as the assistant's import reads it and
// compared with its ten fields read by hand (expected.jsonl there).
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

// All ten fields right on at least 95 % of the files, the amounts on every one.
TEST_F(RealInvoiceSetTest, FieldsAsReadByHand)
{
    const std::vector<QJsonObject> expected = ExpectedInvoices();
    ASSERT_GE(expected.size(), 30u);
    size_t allRight = 0;
    for (const QJsonObject& row : expected) {
        const QString file = row.value(QStringLiteral("file")).toString();
        SCOPED_TRACE(file.toStdString());
        const InvoiceRecognition got = RecognizeInvoiceFile(QDir(RealDir()).filePath(file), 0);
        ASSERT_EQ(got.status, InvoiceRecognition::Status::Recognised);
        bool right = true;
        for (int i = 0; i < kInvoiceFieldCount; ++i) {
            const QString want = row.value(QLatin1String(kKeys[static_cast<size_t>(i)])).toString();
            const QString& have = got.fields[static_cast<size_t>(i)];
            const auto field = static_cast<InvoiceField>(i);
            if (field == InvoiceField::Amount || field == InvoiceField::Total)
                EXPECT_EQ(have, want) << kKeys[static_cast<size_t>(i)];
            else if (have != want)
                std::printf("%s: %s is \"%s\", not \"%s\"\n", qPrintable(file), kKeys[static_cast<size_t>(i)],
                            qPrintable(have), qPrintable(want));
            right = right && have == want;
        }
        allRight += right ? 1 : 0;
    }
    EXPECT_GE(allRight * 100, expected.size() * 95) << allRight << " of " << expected.size();
}

}  // namespace
}  // namespace orvend::test
