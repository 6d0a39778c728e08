// The invoice recogniser's reading of placed text: the item table's name column, where text of
// the next columns stands beside a wrapped name; and when fields found by their place in the
// form (where the labels cannot be read) are believed over the QR code. The geometry of each case is that of a real
// invoice's item table (tests/invoice/data/real: fd_pt_fuel_1.pdf, vat_fuel_1.pdf), measured
// with `mutool draw -F stext`.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/fapiao/FapiaoGrid.h"
#include "engine/fapiao/FapiaoLayout.h"
#include "engine/fapiao/FapiaoQr.h"
#include "engine/fapiao/FapiaoText.h"
#include "engine/fapiao/OfdInvoiceReader.h"

namespace {

using orvend::engine::fapiao::FapiaoFields;
using orvend::engine::fapiao::GridAgreesWithQr;
using orvend::engine::fapiao::GridReading;
using orvend::engine::fapiao::OfdInvoiceData;
using orvend::engine::fapiao::ParseInvoiceQr;
using orvend::engine::fapiao::ReadGrid;
using orvend::engine::fapiao::ReadLayout;
using orvend::engine::fapiao::ReadOfdInvoice;
using orvend::engine::fapiao::TextPiece;
using orvend::engine::fapiao::ToU32;
using orvend::engine::fapiao::ToUtf8;

// One piece per character from x on, a CJK character a full em wide and any other half. A blank
// is one the page draws, a fifth of an em wide: narrower than a gap read as a blank, as some
// issuers' fonts have it.
void AddLine(std::vector<TextPiece>* pieces, const std::string& utf8, float x, float y, float em)
{
    for (char32_t c : ToU32(utf8)) {
        const float width = c == U' ' ? em / 5 : c < 0x2E80 ? em / 2 : em;
        if (c == U' ' && !pieces->empty())
            pieces->back().blankAfter = true;
        pieces->push_back(TextPiece{std::u32string(1, c), x, y, x + width, y + em});
        x += width;
    }
}

struct PlacedText {
    const char* text;
    float x, y;
};

struct ItemCase {
    const char* name;
    std::vector<PlacedText> table;  // header row first
    const char* item;
    const char* amount = "";  // the first line item's amount, where the case is about it
};

void PrintTo(const ItemCase& itemCase, std::ostream* out)
{
    *out << itemCase.name;
}

class ItemColumnTest : public testing::TestWithParam<ItemCase> {};

TEST_P(ItemColumnTest, TheNameIsTheTextUnderItsOwnColumn)
{
    std::vector<TextPiece> pieces;
    for (const PlacedText& placed : GetParam().table)
        AddLine(&pieces, placed.text, placed.x, placed.y, 9);
    const FapiaoFields fields = ReadLayout(pieces);
    EXPECT_EQ(fields.itemName, GetParam().item);
    if (*GetParam().amount) {
        EXPECT_EQ(fields.amount, GetParam().amount);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ItemColumnTest,
    testing::Values(
        // Fully digital: the model number starts at its header's left edge, a blank after the
        // name's first line; the name goes on below under its own column.
        ItemCase{"ModelNumberBesideAWrappedName",
                 {{"项目名称", 44, 150},
                  {"规格型号", 116, 150},
                  {"单位", 191, 150},
                  {"金额", 407, 150},
                  {"*乙醇汽油*92号车用乙醇", 12.5f, 162},
                  {"92号", 115.9f, 162},
                  {"升", 200, 162},
                  {"194.69", 407, 162},
                  {"汽油(E10)(VIB)", 12.5f, 175},
                  {"合计", 58, 263},
                  {"¥194.69", 405, 263}},
                 "*乙醇汽油*92号车用乙醇汽油(E10)(VIB)"},
        // The older form: a name that fills its column to the end wraps whole.
        ItemCase{"NameFillingItsColumn",
                 {{"货物或应税劳务、服务名称", 44, 145},
                  {"规格型号", 180, 145},
                  {"单位", 227, 145},
                  {"金额", 423, 145},
                  {"*乙醇汽油*92号乙醇汽油（E10）（", 27, 159},
                  {"升", 232, 159},
                  {"187.61", 455, 159},
                  {"VIB）", 27, 171},
                  {"合计", 61, 255},
                  {"¥187.61", 432, 258}},
                 "*乙醇汽油*92号乙醇汽油（E10）（VIB）"},
        // The first line followed by its discount line (fd_pt_fuel_disc_1.pdf): the amount is
        // the first line's own, not the net sum of the "合计" row.
        ItemCase{"FirstLineBeforeItsDiscount",
                 {{"项目名称", 44, 150},
                  {"规格型号", 116, 150},
                  {"单位", 191, 150},
                  {"单价", 330, 150},
                  {"金额", 407, 150},
                  {"税率/征收率", 450, 150},
                  {"*乙醇汽油*92号车用乙醇", 12.5f, 162},
                  {"92号", 115.9f, 162},
                  {"升", 200, 162},
                  {"7.185794", 320, 162},
                  {"176.99", 407, 162},
                  {"13%", 470, 162},
                  {"汽油(E10)(VIB)", 12.5f, 175},
                  {"*乙醇汽油*92号车用乙醇", 12.5f, 188},
                  {"-10.90", 407, 188},
                  {"13%", 470, 188},
                  {"汽油(E10)(VIB)", 12.5f, 201},
                  {"合计", 58, 263},
                  {"¥166.09", 405, 263}},
                 "*乙醇汽油*92号车用乙醇汽油(E10)(VIB)",
                 "176.99"},
        // Names without a category wrap over three lines; the next line item (a negative line
        // of the same goods, then another item) begins where a row has an amount of its own.
        ItemCase{"WrappedNamesWithoutCategory",
                 {{"项目名称", 44, 150},
                  {"规格型号", 116, 150},
                  {"单位", 191, 150},
                  {"金额", 407, 150},
                  {"税率/征收率", 450, 150},
                  {"信息系统运行维护", 12.5f, 162},
                  {"项", 200, 162},
                  {"1000.00", 407, 162},
                  {"服务费第一期合同", 12.5f, 175},
                  {"约定部分", 12.5f, 188},
                  {"信息系统运行维护", 12.5f, 201},
                  {"项", 200, 201},
                  {"-100.00", 407, 201},
                  {"服务费第一期合同", 12.5f, 214},
                  {"约定部分", 12.5f, 227},
                  {"技术咨询费", 12.5f, 240},
                  {"项", 200, 240},
                  {"500.00", 407, 240},
                  {"合计", 58, 263},
                  {"¥1400.00", 405, 263}},
                 "信息系统运行维护服务费第一期合同约定部分",
                 "1000.00"},
        // The older form (vat_pt_blank_3.pdf): blanks the page draws stay in the name, between
        // two Chinese characters too, where a blank put for a gap would not; the wrapped lines
        // join without one.
        ItemCase{"BlanksThePageDraws",
                 {{"货物或应税劳务、服务名称", 44, 145},
                  {"规格型号", 180, 145},
                  {"单位", 227, 145},
                  {"金额", 423, 145},
                  {"税率", 482, 145},
                  {"*计算机外部设备*芯烨（XINYE）", 27, 159},
                  {"256.64", 455, 159},
                  {"13%", 486, 159},
                  {"芯烨(XINYE) 80mm小票打印机 热", 27, 171},
                  {"敏后厨房前台收银餐饮打印机 带切", 27, 183},
                  {"*计算机外部设备*芯烨（XINYE）", 27, 195},
                  {"-35.40", 455, 195},
                  {"13%", 486, 195},
                  {"合计", 61, 255},
                  {"¥221.24", 432, 258}},
                 "*计算机外部设备*芯烨（XINYE）芯烨(XINYE) 80mm小票打印机 热敏后厨房前台收银餐饮打印机 带切",
                 "256.64"}),
    [](const testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

// The railway e-ticket's page (rail_4.pdf, placed as there): no seller, no item table; the buyer
// under "购买方名称:" with the credit code beside it, and the fare (票价), the total with tax.
TEST(RailwayTicketTest, BuyerAndFareAreReadFromTheirOwnLabels)
{
    const std::vector<PlacedText> page = {{"电子发票（铁路电子客票）", 120, 40},
                                          {"发票号码:25439165666000013950", 20, 120},
                                          {"开票日期:2025年03月03日", 380, 132},
                                          {"娄底南站", 60, 170},
                                          {"G1752", 200, 170},
                                          {"湘潭北站", 380, 170},
                                          {"票价:￥86.50", 30, 230},
                                          {"电子客票号:6566676086022192684132025", 30, 300},
                                          {"购买方名称:杭州趣链科技有限公司", 30, 330},
                                          {"统一社会信用代码:91330108MA27Y5XH5G", 360, 330}};
    std::vector<TextPiece> pieces;
    for (const PlacedText& placed : page)
        AddLine(&pieces, placed.text, placed.x, placed.y, 9);
    const FapiaoFields fields = ReadLayout(pieces);
    EXPECT_EQ(fields.number, "25439165666000013950");
    EXPECT_EQ(fields.issueDate, "2025年03月03日");
    EXPECT_EQ(fields.buyerName, "杭州趣链科技有限公司");
    EXPECT_EQ(fields.buyerTaxId, "91330108MA27Y5XH5G");
    EXPECT_EQ(fields.sellerName, "");
    EXPECT_EQ(fields.total, "86.50");
    EXPECT_EQ(fields.amount, "");  // printed nowhere: the XML the PDF carries gives it
}

// The railway's own OFD e-tickets (tests/invoice/data/real/ofd_rail_*.ofd), read from their page
// text alone, as when the XML they carry is missing: the credit code's label follows the buyer's
// name in one text object's reach, the amount without tax is printed beside "金额:" (spaced
// "金  额:" on a refund), and a refund prints its fee (退票费) where a sale prints the fare.
TEST(RailwayTicketTest, TheOfdTicketsPageGivesBuyerAmountAndFare)
{
    const struct {
        const char* file;
        const char* amount;
        const char* total;
    } cases[] = {{"ofd_rail_1.ofd", "166.05", "181.00"}, {"ofd_rail_2.ofd", "45.28", "48.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OfdInvoiceData data;
        ASSERT_TRUE(ReadOfdInvoice(std::string(ORVEND_SOURCE_DIR "/tests/invoice/data/real/") + c.file, &data));
        const FapiaoFields fields = ReadLayout(data.pageText);
        EXPECT_EQ(fields.buyerName, "铁路客票电子发票测试单位");
        EXPECT_EQ(fields.buyerTaxId, "91110001110AE35858");
        EXPECT_EQ(fields.amount, c.amount);
        EXPECT_EQ(fields.total, c.total);
    }
}

// The QR code's amount is the total with tax on the fully digital invoice (types 31, 32) and
// on the railway e-ticket (51, its fare); every older type carries the amount without tax.
TEST(InvoiceQrTest, TheTypeTellsWhichAmountTheCodeCarries)
{
    const struct {
        const char* text;
        const char* amount;
        const char* total;
    } cases[] = {
        {"01,32,,26427000000145892896,220.00,20260108,,4A1B", "", "220.00"},
        {"01,31,,25322000000622032799,234.05,20251224,,0C2D", "", "234.05"},
        {"01,51,,25439165666000013950,86.50,20250303,,1ada", "", "86.50"},
        {"01,10,042002200411,50440169,272.25,20230811,12345678901234567890,ABCD", "272.25", ""},
    };
    for (const auto& c : cases) {
        FapiaoFields fields;
        ASSERT_TRUE(ParseInvoiceQr(c.text, &fields)) << c.text;
        EXPECT_EQ(fields.amount, c.amount) << c.text;
        EXPECT_EQ(fields.total, c.total) << c.text;
    }
}

// The older form with every label unreadable (U+FFFD), its values where vat_pt_1.pdf has them;
// the number reads as a date too.
TEST(GridTest, ValuesAreFoundByTheirPlaceAndANumberIsNoDate)
{
    const std::vector<PlacedText> page = {
        {"\uFFFD\uFFFD\uFFFD\uFFFD", 430, 10}, {"044031900111", 475, 10},
        {"\uFFFD\uFFFD\uFFFD\uFFFD", 430, 28}, {"20240105", 475, 28},
        {"\uFFFD\uFFFD\uFFFD\uFFFD", 430, 46}, {"2024", 475, 46}, {"\uFFFD", 495, 46}, {"03", 505, 46},
        {"\uFFFD", 515, 46}, {"09", 525, 46}, {"\uFFFD", 535, 46},
        {"\uFFFD\uFFFD\uFFFD", 48, 85}, {"广州某某餐饮有限公司", 108, 85}, {"0123456789+-*/<>0123456789+-", 380, 85},
        {"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 48, 100}, {"91440101MA5ABCDE12", 108, 100},
        {"<>0123456789+-*/<>0123456789", 380, 100},
        {"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 44, 145},
        {"\uFFFD\uFFFD\uFFFD\uFFFD", 180, 145}, {"\uFFFD\uFFFD", 430, 145},
        {"*餐饮服务*餐费", 27, 159}, {"1", 300, 159}, {"100.00", 430, 159}, {"6.00", 540, 159},
        {"\uFFFD\uFFFD", 61, 255}, {"¥100.00", 430, 255}, {"¥6.00", 540, 255},
        {"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 61, 273}, {"壹佰零陆圆整", 190, 273},
        {"\uFFFD\uFFFD\uFFFD\uFFFD", 448, 273}, {"¥106.00", 490, 273},
        {"\uFFFD\uFFFD\uFFFD", 48, 290}, {"深圳某某科技有限公司", 108, 290},
        {"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 48, 305}, {"91440300MA5XYZ1234", 108, 305}};
    std::vector<TextPiece> pieces;
    for (const PlacedText& placed : page)
        AddLine(&pieces, placed.text, placed.x, placed.y, 9);
    const GridReading got = ReadGrid(pieces);
    FapiaoFields want;
    want.issueDate = "2024年03月09日";
    want.code = "044031900111";
    want.number = "20240105";
    want.buyerName = "广州某某餐饮有限公司";
    want.buyerTaxId = "91440101MA5ABCDE12";
    want.sellerName = "深圳某某科技有限公司";
    want.sellerTaxId = "91440300MA5XYZ1234";
    want.itemName = "*餐饮服务*餐费";
    want.amount = "100.00";
    want.total = "106.00";
    for (auto member : FapiaoFields::Members())
        EXPECT_EQ(got.fields.*member, want.*member);
    EXPECT_TRUE(got.sumsAgree);
}

FapiaoFields Fields(const char* date, const char* number, const char* amount, const char* total)
{
    FapiaoFields fields;
    fields.issueDate = date;
    fields.number = number;
    fields.amount = amount;
    fields.total = total;
    return fields;
}

// The QR code of a fully digital invoice carries the total, an older one's the amount.
TEST(GridAndQrTest, FieldsFoundByPlaceAreTakenOnlyWhenTheQrCodeAgrees)
{
    const FapiaoFields grid = Fields("2026年01月08日", "26427000000145892896", "194.69", "220.00");
    struct Case {
        FapiaoFields qr;
        bool agrees;
    };
    const Case cases[] = {
        {Fields("2026年01月08日", "26427000000145892896", "", "220.00"), true},
        {Fields("", "", "194.69", ""), true},
        {Fields("2026年01月08日", "26427000000145892896", "", "202.00"), false},
        {Fields("2026年01月09日", "26427000000145892896", "", "220.00"), false},
        {Fields("2026年01月08日", "26427000000145892895", "", "220.00"), false},
        {Fields("2026年01月08日", "26427000000145892896", "", ""), false},  // no amount to hold it to
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridAgreesWithQr(grid, c.qr), c.agrees) << c.qr.issueDate << " " << c.qr.number << " " << c.qr.total;
}

}  // namespace
