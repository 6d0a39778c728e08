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

int FieldBit(InvoiceField field)
{
    return 1 << static_cast<int>(field);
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
    // Every real invoice's QR code agrees with its page: a reported disagreement is a misreading.
    EXPECT_EQ(got.qrDisagreements, 0);
}

// Every field of every file as read by hand.
TEST_F(RealInvoiceSetTest, FieldsAsReadByHand)
{
    const std::vector<QJsonObject> expected = ExpectedInvoices();
    ASSERT_GE(expected.size(), 78u);
    for (const QJsonObject& row : expected) {
        const QString file = row.value(QStringLiteral("file")).toString();
        SCOPED_TRACE(file.toStdString());
        ExpectInvoiceFields(QDir(RealDir()).filePath(file), row);
    }
}

// The files of the set whose names begin with prefix, each field as read by hand.
void ExpectFilesStartingWith(const QString& prefix, size_t atLeast)
{
    size_t seen = 0;
    for (const QJsonObject& row : ExpectedInvoices()) {
        const QString file = row.value(QStringLiteral("file")).toString();
        if (!file.startsWith(prefix))
            continue;
        SCOPED_TRACE(file.toStdString());
        ExpectInvoiceFields(QDir(RealDir()).filePath(file), row);
        ++seen;
    }
    EXPECT_GE(seen, atLeast);
}

// Railway e-tickets (电子发票（铁路电子客票）) print the fare, which is the total with tax, and
// the buyer's name under a label of their own, but not the amount without tax: the XML the PDF
// carries, or the OFD package holds among its attachments, gives every field.
TEST_F(RealInvoiceSetTest, RailwayETicketsReadAsTheirDataGivesThem)
{
    ExpectFilesStartingWith(QStringLiteral("rail_"), 6);
    ExpectFilesStartingWith(QStringLiteral("ofd_rail_"), 2);
}

// The amount is the first line item's own: a discount line under it is not netted in, nor are
// the items after it added, whatever the "合计" row and the QR code say.
TEST_F(RealInvoiceSetTest, TheAmountIsTheFirstLineItemsOwn)
{
    ExpectFilesStartingWith(QStringLiteral("fd_pt_fuel_disc_"), 3);
    ExpectFilesStartingWith(QStringLiteral("fd_pt_multi_1"), 1);  // two goods lines
    ExpectFilesStartingWith(QStringLiteral("fd_zy_multi_"), 2);   // three distinct goods lines; two of one
    ExpectFilesStartingWith(QStringLiteral("fd_pt_html_1"), 1);
    ExpectFilesStartingWith(QStringLiteral("vat_fuel_2"), 1);
    ExpectFilesStartingWith(QStringLiteral("ofd_text_1"), 1);  // three items
    // OFD invoice XML of three and of a hundred goods lines: the first line's "Amount"
    for (const char* file : {"ofd_xml_1", "ofd_xml_2", "ofd_xml_6"})
        ExpectFilesStartingWith(QString::fromLatin1(file), 1);
}

// An item's name keeps the blanks its page draws, though its font's blank is narrower than a gap
// read as one ("MagicBook Pro R7/16GB/512GB 冰河银", "打印机 热敏"); the tax ids beside a label
// whose trailing blank reaches over their first digits still read whole (vat_fuel_2).
TEST_F(RealInvoiceSetTest, ItemNamesKeepTheBlanksTheirPageDraws)
{
    ExpectFilesStartingWith(QStringLiteral("vat_pt_blank_"), 4);
    ExpectFilesStartingWith(QStringLiteral("vat_fuel_2"), 1);
}

// Labels printed in a font without a Unicode map (read as U+FFFD, or as "! \"# $" where the font
// numbers its glyphs from 0x21): the fields are found by their place in the form, the amount
// being the first line item's own there too, not the sum the older form's QR code carries.
TEST_F(RealInvoiceSetTest, LabelsWithoutUnicodeMapReadByTheirPlace)
{
    const QDir unmapped(QStringLiteral(ORVEND_SOURCE_DIR "/tests/invoice/data/unmapped"));
    const QStringList files = unmapped.entryList({QStringLiteral("*_unmapped.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 7);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString source = QString(file).replace(QStringLiteral("_unmapped"), QString());
        for (const QJsonObject& row : ExpectedInvoices())
            if (row.value(QStringLiteral("file")).toString() == source)
                ExpectInvoiceFields(unmapped.filePath(file), row);
    }
}

// Every Chinese character in a font without a Unicode map, labels and values alike, as on an
// invoice saved again; the tax ids (and on the older form the amounts), in a font that maps,
// are found by their place, and the QR code gives what it carries. These two, made from real
// invoices, do not draw their Chinese either (their fonts are not embedded): what OCR reads in
// their picture without one ideograph is not taken for a name, and what cannot be read stays
// empty and is named as unread, for the import's report.
TEST_F(RealInvoiceSetTest, ChineseWithoutUnicodeMapGivesTaxIdsAndTotalByTheirPlace)
{
    const int names = FieldBit(InvoiceField::BuyerName) | FieldBit(InvoiceField::SellerName) |
                      FieldBit(InvoiceField::ServiceType);
    const struct {
        const char* file;
        const char* source;
        int unread;
    } cases[] = {
        // the older form: code, number, date and amount from the QR code, the total by its place
        {"vat_pt_1_cjk_unreadable.pdf", "vat_pt_1.pdf", names},
        // the fully digital form: number, date and total from the QR code; its amounts share the
        // Chinese values' font
        {"fd_zy_print_1_cjk_unreadable.pdf", "fd_zy_print_1.pdf", names | FieldBit(InvoiceField::Amount)},
    };
    const QDir unmapped(QStringLiteral(ORVEND_SOURCE_DIR "/tests/invoice/data/unmapped"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QJsonObject row;
        for (const QJsonObject& expected : ExpectedInvoices())
            if (expected.value(QStringLiteral("file")).toString() == QLatin1String(c.source))
                row = expected;
        ASSERT_FALSE(row.isEmpty());
        for (size_t i = 0; i < kKeys.size(); ++i)
            if (c.unread & FieldBit(static_cast<InvoiceField>(i)))
                row.insert(QLatin1String(kKeys[i]), QString());
        const QString path = unmapped.filePath(QLatin1String(c.file));
        ExpectInvoiceFields(path, row);
        EXPECT_EQ(RecognizeInvoiceFile(path, 0).unreadFields, c.unread);
        // The invoice it was made from has nothing unread.
        EXPECT_EQ(RecognizeInvoiceFile(QDir(RealDir()).filePath(QLatin1String(c.source)), 0).unreadFields, 0);
    }
}

// A real invoice saved again by macOS, every Chinese character in fonts without a Unicode map:
// its digits come from its text and QR code, its names and item from its picture, as a scan's.
TEST_F(RealInvoiceSetTest, ChineseWithoutUnicodeMapReadFromThePagesPicture)
{
    ExpectFilesStartingWith(QStringLiteral("vat_print_"), 1);
    EXPECT_EQ(RecognizeInvoiceFile(QDir(RealDir()).filePath(QStringLiteral("vat_print_1.pdf")), 0).unreadFields, 0);
}

}  // namespace
}  // namespace orvend::test
