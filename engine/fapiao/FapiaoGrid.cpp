#include "engine/fapiao/FapiaoGrid.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/fapiao/FapiaoRows.h"
#include "engine/fapiao/FapiaoText.h"

namespace orvend::engine::fapiao {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);
// An invoice's form prints far more Chinese than this; a page of a few stray marks is no sign
// of an unmapped font.
constexpr size_t kFewestUnreadable = 20;

bool IsIdeograph(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
}

// What a font without a Unicode map leaves: the replacement character, private-use code points
// and control characters.
bool IsUnreadable(char32_t c)
{
    return c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF) || c < 0x20;
}

// A piece that is a label's character, not a value's: unreadable, or an ASCII sign as wide as
// it is high. A font without a Unicode map whose subset numbers its glyphs from 0x21 on gives
// its Chinese labels as "! \"# $"; those glyphs keep the full width of a Chinese character,
// where digits and letters of the values take half of it or less.
bool IsLabelPiece(const TextPiece& piece)
{
    if (piece.text.empty())
        return false;
    const char32_t c = piece.text[0];
    return IsUnreadable(c) || (c > 0x20 && c < 0x7F && piece.x1 - piece.x0 >= 0.8f * (piece.y1 - piece.y0));
}

// Label and value characters never share a cell, however close they stand.
bool ChangesKind(const TextPiece& left, const TextPiece& right)
{
    return IsLabelPiece(left) != IsLabelPiece(right);
}

// The pieces with each label character's text made U+FFFD.
std::vector<TextPiece> MarkLabels(const std::vector<TextPiece>& pieces)
{
    std::vector<TextPiece> marked = pieces;
    for (TextPiece& piece : marked)
        if (IsLabelPiece(piece))
            piece.text = std::u32string(piece.text.size(), 0xFFFD);
    return marked;
}

// A cell's text without what a label left: unreadable characters anywhere, and the signs,
// colons and blanks before the value ("! \"# $：" of a label read as stray ASCII).
std::u32string ValueText(const std::u32string& text)
{
    std::u32string out;
    for (char32_t c : text)
        if (!IsUnreadable(c))
            out.push_back(c);
    size_t start = 0;
    while (start < out.size()) {
        const char32_t c = FoldWidth(out[start]);
        const bool lead = IsSpace(c) || (c >= 0x21 && c <= 0x2F && c != U'*' && c != U'(') || c == U':' || c == U';';
        if (!lead)
            break;
        ++start;
    }
    return out.substr(start);
}

size_t CountIdeographs(const std::u32string& text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), IsIdeograph));
}

// The digits of a cell that holds one run of digits and nothing else once the label's remains
// are gone ("2024 03 09" of a date whose 年月日 are unreadable is no number); empty otherwise.
std::string WholeDigits(const std::u32string& text)
{
    std::u32string value = ValueText(text);
    while (!value.empty() && IsSpace(value.back()))
        value.pop_back();
    std::string digits;
    for (char32_t c : value) {
        if (c < U'0' || c > U'9')
            return {};
        digits.push_back(static_cast<char>(c));
    }
    return digits;
}

// The amount in words (壹佰贰拾圆整): capital numerals with the yuan sign.
bool HoldsAmountInWords(const std::u32string& text)
{
    static const std::u32string kNumerals = U"\u96F6\u58F9\u8D30\u53C1\u8086\u4F0D\u9646\u67D2\u634C\u7396\u62FE\u4F70\u4EDF\u4E07\u4EBF\u89D2\u5206\u6574";
    size_t numerals = 0;
    bool yuan = false;
    for (char32_t c : text) {
        numerals += kNumerals.find(c) != std::u32string::npos ? 1 : 0;
        yuan = yuan || c == U'\u5706' || c == U'\u5143';
    }
    return yuan && numerals >= 1;
}

// The password area's cipher text: a long run of digits and the signs + - * / < >, or of
// digits and the small letters a to f (Shenzhen's own form prints it in hexadecimal). The area's
// side label ("密", "码", "区", one character a row) may stand close enough to join its cell.
bool IsCipher(const std::u32string& text)
{
    std::u32string compact = Compact(text, nullptr);
    if (!compact.empty() && IsCjk(compact.front()))
        compact.erase(0, 1);
    const auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    const auto sign = [&](char32_t c) {
        return digit(c) || c == U'+' || c == U'-' || c == U'*' || c == U'/' || c == U'<' || c == U'>';
    };
    const auto hex = [&](char32_t c) { return digit(c) || (c >= U'a' && c <= U'f'); };
    return compact.size() >= 16 && (std::all_of(compact.begin(), compact.end(), sign) ||
                                    std::all_of(compact.begin(), compact.end(), hex));
}

// An amount in cents from its normal form ("-12.50"); none for more digits than fit.
std::optional<long long> Cents(const std::string& money)
{
    if (money.empty() || money.size() > 18)
        return std::nullopt;
    long long cents = 0;
    for (char c : money)
        if (c >= '0' && c <= '9')
            cents = cents * 10 + (c - '0');
    return money[0] == '-' ? -cents : cents;
}

class Grid {
public:
    explicit Grid(const std::vector<TextPiece>& pieces)
        : m_pieces(MarkLabels(pieces)), m_rows(BuildRows(m_pieces, ChangesKind))
    {
        for (const TextPiece& piece : m_pieces) {
            m_left = std::min(m_left, piece.x0);
            m_right = std::max(m_right, piece.x1);
        }
    }

    GridReading Read()
    {
        GridReading out;
        const size_t words = Find([](const Row& row) { return AnyCell(row, HoldsAmountInWords); });
        // Without the total in words only a page whose Chinese is all unreadable is read by the
        // places of its values: elsewhere two amounts and their sum are no sign of an invoice.
        if (words == kNone)
            return ChineseUnreadable(m_pieces) ? ReadWithoutChinese() : out;
        FapiaoFields& f = out.fields;
        f.total = LastMoney(m_rows[words]);
        const size_t totals = TotalRow(words);
        if (totals != kNone) {
            out.sumsAgree = ReadTotalRow(m_rows[totals], &f);
            out.sumAmount = f.amount;
        }
        ReadTop(words, &f);
        const bool fullyDigital = f.number.size() == 20;
        const float limit = fullyDigital ? (m_left + m_right) / 2 : PasswordAreaLeft(words);
        const size_t buyer = NameRow(m_top, words, limit);
        if (buyer == kNone)
            return out;
        f.buyerName = NameIn(m_rows[buyer], m_left, limit);
        size_t blockEnd = buyer;
        f.buyerTaxId = TaxIdIn(buyer, totals, m_left, limit, &blockEnd);
        if (fullyDigital) {
            f.sellerName = NameIn(m_rows[buyer], limit, m_right);
            size_t sellerEnd = buyer;
            f.sellerTaxId = TaxIdIn(buyer, totals, limit, m_right, &sellerEnd);
            blockEnd = std::max(blockEnd, sellerEnd);
        } else {
            const size_t seller = NameRow(words + 1, m_rows.size(), (m_left + m_right) / 2);
            if (seller != kNone) {
                f.sellerName = NameIn(m_rows[seller], m_left, (m_left + m_right) / 2);
                size_t sellerEnd = seller;
                f.sellerTaxId = TaxIdIn(seller, m_rows.size(), m_left, (m_left + m_right) / 2, &sellerEnd);
            }
            blockEnd = std::max(blockEnd, m_lastCipher == kNone ? blockEnd : m_lastCipher);
        }
        size_t itemRow = kNone;
        f.itemName = ToUtf8(TidyName(ItemName(blockEnd + 1, totals == kNone ? words : totals, &itemRow)));
        if (totals != kNone && itemRow != kNone) {
            const std::string own = FirstItemAmount(itemRow, totals);
            f.amount = own.empty() ? f.amount : own;
        }
        return out;
    }

private:
    // A page whose every Chinese character is unreadable, the total in words among them: the
    // amounts and tax ids, in a font that maps, are found by their place. The "合计" row is the
    // one whose amount and tax add up to the last amount of a row just below it, the total; the
    // tax ids above it are the buyer's, left of the seller's where both share a row (fully
    // digital), otherwise the seller's stands below the total (older form). Names and item
    // stay empty: nothing of them can be read from the text.
    GridReading ReadWithoutChinese()
    {
        GridReading out;
        FapiaoFields& f = out.fields;
        size_t totals = kNone, total = kNone;
        for (size_t r = 0; r < m_rows.size() && total == kNone; ++r)
            for (size_t next = r + 1; next < m_rows.size() && next <= r + 3 && total == kNone; ++next)
                if (AddsUpTo(m_rows[r], LastMoney(m_rows[next]))) {
                    totals = r;
                    total = next;
                }
        if (total == kNone)
            return ReadTaxIdPair();
        f.total = LastMoney(m_rows[total]);
        out.sumsAgree = ReadTotalRow(m_rows[totals], &f);
        out.sumAmount = f.amount;
        ReadTop(totals, &f);
        const float middle = (m_left + m_right) / 2;
        size_t row = kNone;
        f.buyerTaxId = TaxIdIn(m_top, totals, m_left, middle, &row);
        if (row != kNone) {
            size_t sellerRow = kNone;
            const std::string beside = TaxIdIn(row, row + 1, middle, m_right, &sellerRow);
            f.sellerTaxId = !beside.empty() ? beside : TaxIdIn(total + 1, m_rows.size(), m_left, m_right, &sellerRow);
        }
        return out;
    }

    // Where the amounts cannot be read either (the fully digital form prints them in the same
    // font as its Chinese values): the row whose left half holds a tax id and whose right half
    // holds another is the parties' block, the buyer's left of the seller's.
    GridReading ReadTaxIdPair() const
    {
        GridReading out;
        const float middle = (m_left + m_right) / 2;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            size_t row = kNone;
            const std::string buyer = TaxIdIn(r, r + 1, m_left, middle, &row);
            const std::string seller = TaxIdIn(r, r + 1, middle, m_right, &row);
            if (!buyer.empty() && !seller.empty()) {
                out.fields.buyerTaxId = buyer;
                out.fields.sellerTaxId = seller;
                out.taxIdsOnly = true;
                return out;
            }
        }
        return out;
    }

    // Whether the row's first two amounts (the tax "***" when exempt) add up to total.
    static bool AddsUpTo(const Row& row, const std::string& total)
    {
        const std::vector<std::u32string> amounts = AmountCells(row);
        if (amounts.size() != 2 || total.empty())
            return false;
        FapiaoFields f;
        f.total = total;
        return ReadTotalRow(row, &f);
    }

    template <typename Test>
    size_t Find(Test test, size_t from = 0) const
    {
        for (size_t r = from; r < m_rows.size(); ++r)
            if (test(m_rows[r]))
                return r;
        return kNone;
    }

    static bool AnyCell(const Row& row, bool (*test)(const std::u32string&))
    {
        return std::any_of(row.cells.begin(), row.cells.end(), [test](const Cell& cell) { return test(cell.text); });
    }

    // The cells holding an amount and nothing else ("¥194.69", "28.00", "***" for an exempt
    // tax), left to right.
    static std::vector<std::u32string> AmountCells(const Row& row)
    {
        std::vector<std::u32string> amounts;
        for (const Cell& cell : row.cells)
            if (IsAmountCell(cell))
                amounts.push_back(Compact(ValueText(cell.text), nullptr));
        return amounts;
    }

    static bool IsAmountCell(const Cell& cell)
    {
        const std::u32string value = Compact(ValueText(cell.text), nullptr);
        return value == U"***" || (!NormaliseMoney(value).empty() && value.find(U'.') != std::u32string::npos);
    }

    static std::string LastMoney(const Row& row)
    {
        for (auto cell = row.cells.rbegin(); cell != row.cells.rend(); ++cell) {
            const std::string money = FindMoney(ValueText(cell->text));
            if (!money.empty())
                return money;
        }
        return {};
    }

    // The "合计" row: the nearest row above the amount in words that holds amounts (a row of
    // column titles may lie between, as on passenger transport invoices).
    size_t TotalRow(size_t words) const
    {
        for (size_t r = words; r-- > 0 && words - r <= 3;)
            if (!AmountCells(m_rows[r]).empty())
                return r;
        return kNone;
    }

    // The cell's last word, passing over a tax rate ("13%") set so close beside the amount that
    // both share a cell.
    static std::u32string LastWordBeforeRate(std::u32string value)
    {
        while (true) {
            const size_t blank = LastBlank(value);
            const std::u32string last =
                Compact(blank == std::u32string::npos ? value : value.substr(blank + 1), nullptr);
            if (last.empty() || last.back() != U'%' || blank == std::u32string::npos)
                return last;
            value.resize(blank);
        }
    }

    // The first line item's own amount: on its row (or the next, where the values sit lower
    // than a wrapped name's first line), the amount that stands over the "合计" row's amount
    // without tax (both set about flush right in their column).
    std::string FirstItemAmount(size_t itemRow, size_t totals) const
    {
        const Row& total = m_rows[totals];
        const auto column = std::find_if(total.cells.begin(), total.cells.end(),
                                         [](const Cell& cell) { return IsAmountCell(cell); });
        if (column == total.cells.end())
            return {};
        for (size_t r = itemRow; r < totals && r <= itemRow + 1; ++r)
            for (const Cell& cell : m_rows[r].cells) {
                if (cell.x1 <= column->x0 || cell.x0 >= column->x1)
                    continue;
                const std::u32string last = LastWordBeforeRate(ValueText(cell.text));
                if (last.find(U'.') != std::u32string::npos && !NormaliseMoney(last).empty())
                    return NormaliseMoney(last);
            }
        return {};
    }

    // The amount without tax and the tax of the "合计" row; whether they add up to the total.
    static bool ReadTotalRow(const Row& row, FapiaoFields* f)
    {
        const std::vector<std::u32string> amounts = AmountCells(row);
        f->amount = NormaliseMoney(amounts[0]);
        const std::string tax = amounts.size() > 1 && amounts[1] != U"***" ? NormaliseMoney(amounts[1]) : "0.00";
        const auto amount = Cents(f->amount), taxCents = Cents(tax), total = Cents(f->total);
        return amount && taxCents && total && *amount + *taxCents == *total;
    }

    // The number (8 or 20 digits), the code (10 or 12 digits, above the number) and the date at
    // the top of the form, above the buyer's block; m_top becomes the row below them.
    void ReadTop(size_t words, FapiaoFields* f)
    {
        size_t numberRow = kNone, dateRow = kNone;
        for (size_t r = 0; r < words && (numberRow == kNone || dateRow == kNone); ++r) {
            for (const Cell& cell : m_rows[r].cells) {
                const std::string digits = WholeDigits(cell.text);
                if (numberRow == kNone && (digits.size() == 8 || digits.size() == 20)) {
                    f->number = digits;
                    numberRow = r;
                } else if (numberRow == kNone && f->code.empty() && (digits.size() == 10 || digits.size() == 12)) {
                    f->code = digits;
                }
            }
            std::u32string joined;
            for (const Cell& cell : m_rows[r].cells)
                joined += cell.text + U" ";
            // An eight-digit number may read as a date (20240105): its own row is not the date's.
            if (dateRow == kNone && r != numberRow && !(f->issueDate = NormaliseDate(joined)).empty())
                dateRow = r;
        }
        m_top = std::max(numberRow == kNone ? 0 : numberRow + 1, dateRow == kNone ? 0 : dateRow + 1);
    }

    // Where the password area begins (the older form prints the buyer's block left of it); the
    // middle of the page when there is none.
    float PasswordAreaLeft(size_t words)
    {
        float left = (m_left + m_right) / 2;
        for (size_t r = 0; r < words; ++r)
            for (const Cell& cell : m_rows[r].cells)
                if (IsCipher(cell.text)) {
                    left = std::min(left, cell.x0);
                    m_lastCipher = r;
                }
        return left;
    }

    // The first row of [from, to) with a name starting in the left part of [m_left, limit]
    // (a seal's text stands further right).
    size_t NameRow(size_t from, size_t to, float limit) const
    {
        const float reach = m_left + 0.45f * (limit - m_left);
        for (size_t r = from; r < to && r < m_rows.size(); ++r)
            for (const Cell& cell : m_rows[r].cells)
                if (cell.x0 < reach && CountIdeographs(ValueText(cell.text)) >= 2)
                    return r;
        return kNone;
    }

    static std::string NameIn(const Row& row, float from, float to)
    {
        for (const Cell& cell : row.cells)
            if (cell.x0 >= from && cell.x0 < to && CountIdeographs(ValueText(cell.text)) >= 2)
                return ToUtf8(TidyName(ValueText(cell.text)));
        return {};
    }

    // The first tax id in [from, to) of the rows between x0 and x1; *row becomes its row.
    std::string TaxIdIn(size_t from, size_t to, float x0, float x1, size_t* row) const
    {
        for (size_t r = from; r < to && r < m_rows.size(); ++r)
            for (const Cell& cell : m_rows[r].cells) {
                const std::string id = cell.x0 >= x0 && cell.x0 < x1 ? FindTaxId(ValueText(cell.text)) : std::string();
                if (!id.empty()) {
                    *row = r;
                    return id;
                }
            }
        return {};
    }

    // The first item's name: the first row of the item table with a name at its left, read
    // under the column whose header (its label unreadable) is the row above.
    std::u32string ItemName(size_t from, size_t end, size_t* itemRow) const
    {
        const float reach = (m_left + m_right) / 2;
        for (size_t r = from; r < end && r < m_rows.size(); ++r)
            for (const Cell& cell : m_rows[r].cells) {
                const std::u32string value = ValueText(cell.text);
                // Every item's name holds Chinese, if only in its category ("*住宿服务*"); the
                // blanks of a label set wide may come out as signs ("**").
                if (cell.x0 >= reach || CountIdeographs(value) == 0)
                    continue;
                *itemRow = r;
                if (r > from && !m_rows[r - 1].cells.empty())
                    return ItemNameBelow(m_rows, r - 1, m_rows[r - 1].cells.front(), end);
                return value;
            }
        return {};
    }

    std::vector<TextPiece> m_pieces;  // the rows point into them
    std::vector<Row> m_rows;
    float m_left = 1e30f, m_right = -1e30f;
    size_t m_top = 0;
    size_t m_lastCipher = kNone;
};

}  // namespace

GridReading ReadGrid(const std::vector<TextPiece>& pieces)
{
    return Grid(pieces).Read();
}

bool ChineseUnreadable(const std::vector<TextPiece>& pieces)
{
    size_t unreadable = 0;
    for (const TextPiece& piece : pieces) {
        if (std::any_of(piece.text.begin(), piece.text.end(), IsIdeograph))
            return false;
        unreadable += IsLabelPiece(piece) ? 1 : 0;
    }
    return unreadable >= kFewestUnreadable;
}

FapiaoFields ChineseNamesOf(const FapiaoFields& read)
{
    FapiaoFields names;
    for (std::string FapiaoFields::* member : {&FapiaoFields::buyerName, &FapiaoFields::sellerName,
                                               &FapiaoFields::itemName}) {
        const std::u32string text = ToU32(read.*member);
        if (std::any_of(text.begin(), text.end(), IsIdeograph))
            names.*member = read.*member;
    }
    return names;
}

bool GridAgreesWithQr(const FapiaoFields& grid, const FapiaoFields& qr)
{
    bool amount = false;
    for (std::string FapiaoFields::* member : {&FapiaoFields::issueDate, &FapiaoFields::code, &FapiaoFields::number,
                                               &FapiaoFields::amount, &FapiaoFields::total}) {
        const std::string& mine = grid.*member;
        const std::string& theirs = qr.*member;
        if (mine.empty() || theirs.empty())
            continue;
        if (mine != theirs)
            return false;
        amount = amount || member == &FapiaoFields::amount || member == &FapiaoFields::total;
    }
    return amount;
}

}  // namespace orvend::engine::fapiao
