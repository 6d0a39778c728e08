#include "engine/fapiao/FapiaoLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/fapiao/FapiaoRows.h"
#include "engine/fapiao/FapiaoText.h"

namespace orvend::engine::fapiao {
namespace {

class Form {
public:
    explicit Form(const std::vector<TextPiece>& pieces) : m_rows(BuildRows(pieces)) {}

    // The values after "label:" in reading order (rows top to bottom, cells left to right). The
    // value is the rest of the label's cell, or the next cell when that rest is empty. A label
    // printed with wide letter spacing ("名        称：") may span two cells.
    std::vector<std::u32string> LabelValues(const std::u32string& label, bool needColon,
                                            std::vector<std::pair<size_t, float>>* places = nullptr) const
    {
        std::vector<std::u32string> values;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const Row& row = m_rows[r];
            for (size_t c = 0; c < row.cells.size(); ++c) {
                const Cell& cell = row.cells[c];
                auto found = ValuesAfter(row, c, 1, label, needColon);
                if (found.empty() && c + 1 < row.cells.size())
                    found = ValuesAfter(row, c, 2, label, needColon);
                for (auto& [value, share] : found) {
                    values.push_back(IsBlank(value) ? TextBelow(r, cell) : value);
                    if (places)
                        places->emplace_back(r, cell.x0 + share * (cell.x1 - cell.x0));
                }
            }
        }
        return values;
    }

    // The tax id printed on the two rows below a name label, nearest to the label's column; for
    // when OCR lost the tax id's own label.
    std::string TaxIdBelow(size_t rowIndex, float x) const
    {
        std::string best;
        float bestDistance = 0;
        for (size_t r = rowIndex + 1; r < m_rows.size() && r <= rowIndex + 2 && best.empty(); ++r)
            for (const Cell& cell : m_rows[r].cells) {
                std::u32string rest = cell.text;
                float step = rest.empty() ? 0 : (cell.x1 - cell.x0) / static_cast<float>(rest.size());
                for (size_t start = 0; start < rest.size();) {
                    std::string id = FindTaxId(rest.substr(start));
                    if (id.empty())
                        break;
                    size_t at = rest.find(ToU32(id), start);
                    float distance = std::fabs(cell.x0 + step * static_cast<float>(at) - x);
                    if (best.empty() || distance < bestDistance) {
                        best = id;
                        bestDistance = distance;
                    }
                    start = at + id.size();
                }
            }
        return best;
    }

    // The item name below the header of the item table's name column (ItemNameBelow), read
    // down to the total row. A name without its category ("*…*") gives no sign where the next line item begins but
    // its own amount: the name ends before the next row with an amount in the "金额" column
    // (after the first item's, which may stand a row below the name's first line).
    std::u32string ItemName(size_t headerRow, const Cell& header) const
    {
        size_t end = TotalRowBelow(headerRow);
        size_t amountRow = end;
        FirstItemAmount(headerRow, header, &amountRow);
        float left = 0, right = 0;
        if (amountRow < end && AmountColumn(m_rows[headerRow], &left, &right))
            for (size_t r = amountRow + 1; r < end; ++r)
                if (!FindMoney(TextBetween(m_rows[r], left, right)).empty()) {
                    end = r;
                    break;
                }
        return ItemNameBelow(m_rows, headerRow, header, end);
    }

    // Where the item table's name column is: the header row and cell ("货物或应税劳务、服务名称",
    // "项目名称").
    const Cell* ItemHeader(size_t* headerRow) const
    {
        for (size_t r = 0; r < m_rows.size(); ++r)
            for (const Cell& cell : m_rows[r].cells) {
                std::u32string compact = Compact(cell.text, nullptr);
                bool name = compact.find(U"\u540D\u79F0") != std::u32string::npos && compact.find(U':') == std::u32string::npos;
                bool items = compact.find(U"\u9879\u76EE") != std::u32string::npos ||
                             compact.find(U"\u670D\u52A1") != std::u32string::npos ||
                             compact.find(U"\u8D27\u7269") != std::u32string::npos;
                if (name && items) {
                    *headerRow = r;
                    return &cell;
                }
            }
        return nullptr;
    }

    // The amount without tax: the total row's value in the "金额" column. The values may sit a
    // little above or below the row's label ("合  计"), on a line of their own; without the
    // label, the row above "价税合计" is the total row.
    std::string AmountWithoutTax() const
    {
        const Cell* column = nullptr;
        for (const Row& row : m_rows)
            for (const Cell& cell : row.cells)
                if (!column && Compact(cell.text, nullptr).rfind(U"\u91D1\u989D", 0) == 0)
                    column = &cell;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            if (!IsTotalRow(m_rows[r]) && !(r + 1 < m_rows.size() && IsGrandTotalRow(m_rows[r + 1]) && !HasTotalRow()))
                continue;
            for (size_t near : {r, r + 1, r - 1}) {
                if (near >= m_rows.size() || std::fabs(m_rows[near].cy - m_rows[r].cy) > 1.5f * m_rows[r].height)
                    continue;
                std::string money = MoneyInColumn(m_rows[near], column);
                if (!money.empty())
                    return money;
            }
        }
        return {};
    }

    // The first line item's own amount: its row's value in the "金额" column (a discount line
    // under it, or a second item, does not count), on the row the item begins on or, where the
    // values sit lower than a wrapped name's first line, the next row. Empty when the table
    // has no "金额" header or no amount there.
    std::string FirstItemAmount(size_t headerRow, const Cell& header, size_t* row = nullptr) const
    {
        float left = 0, right = 0;
        if (!AmountColumn(m_rows[headerRow], &left, &right))
            return {};
        const size_t end = TotalRowBelow(headerRow);
        const size_t first = FirstItemRow(m_rows, headerRow, header, end);
        for (size_t r = first; r < end && r <= first + 1; ++r) {
            std::string money = FindMoney(TextBetween(m_rows[r], left, right));
            if (!money.empty()) {
                if (row)
                    *row = r;
                return money;
            }
        }
        return {};
    }

    // The "合计" row below the item table's header; the row count when there is none.
    size_t TotalRowBelow(size_t headerRow) const
    {
        size_t end = headerRow + 1;
        while (end < m_rows.size() && !IsTotalRow(m_rows[end]))
            ++end;
        return end;
    }

    // The total with tax: the amount after "小写" on the row of "价税合计".
    std::string TotalWithTax() const
    {
        for (const Row& row : m_rows) {
            std::u32string joined;
            for (const Cell& cell : row.cells)
                joined += cell.text + U" ";
            std::u32string compact = Compact(joined, nullptr);
            size_t at = compact.find(U"\u5C0F\u5199");
            if (at == std::u32string::npos)
                continue;
            std::string money = FindMoney(compact.substr(at));
            if (!money.empty())
                return money;
        }
        return {};
    }

private:
    // The value after the label that starts in cell first of the span cells first, first + 1.
    // The values after each label that starts in cell first of the span cells first,
    // first + 1, with where each label starts (a share of the cell's width). One cell may hold
    // several labels with their values ("名称：甲 销 名称：乙" printed close together): a value
    // ends at the blank before the next label.
    static std::vector<std::pair<std::u32string, float>> ValuesAfter(const Row& row, size_t first, size_t span,
                                                                     const std::u32string& label, bool needColon)
    {
        std::vector<std::pair<std::u32string, float>> values;
        std::u32string text;
        for (size_t c = first; c < first + span; ++c)
            text += row.cells[c].text;
        std::vector<size_t> origin;
        std::u32string compact = Compact(text, &origin);
        size_t firstLength = Compact(row.cells[first].text, nullptr).size();
        size_t after = 0;
        size_t at = FindLabel(compact, label, 0, &after);
        while (at != std::u32string::npos) {
            if (span > 1 && (at >= firstLength || after <= firstLength))
                break;
            size_t nextAfter = 0;
            size_t next = FindLabel(compact, label, after, &nextAfter);
            // OCR reads the colon as ";" now and then.
            bool colon = after < compact.size() && (compact[after] == U':' || compact[after] == U';');
            if (!needColon || colon) {
                size_t begin = after < compact.size() ? origin[after] : text.size();
                size_t end = next != std::u32string::npos ? origin[next] : text.size();
                std::u32string value = text.substr(begin, end - begin);
                if (next != std::u32string::npos) {
                    size_t blank = LastBlank(value);
                    value = blank == std::u32string::npos ? value : value.substr(0, blank);
                } else if (IsBlank(StripLead(value)) && first + span < row.cells.size() &&
                           !IsLabel(row.cells[first + span].text) &&
                           !HoldsLabel(row.cells[first + span].text, label)) {
                    // A next cell that begins the other party's same label holds that
                    // party's value: a label left blank (a person buying has no tax id) stays
                    // blank.
                    value = row.cells[first + span].text;
                }
                values.emplace_back(StripLead(value), static_cast<float>(origin[at]) / static_cast<float>(text.size()));
            }
            if (span > 1)
                break;
            at = next;
            after = nextAfter;
        }
        return values;
    }

    // Where label starts in compact text, with *end just after it. OCR puts a stray mark between
    // widely spaced letters of a label now and then ("名。称"); one such mark is passed over.
    static size_t FindLabel(const std::u32string& compact, const std::u32string& label, size_t from, size_t* end)
    {
        auto stray = [](char32_t c) {
            return c == U'.' || c == U',' || c == U'\'' || c == U'`' || c == 0x3002 || c == 0x3001 || c == 0x201C ||
                   c == 0x201D;
        };
        for (size_t start = from; start < compact.size(); ++start) {
            size_t i = start, k = 0;
            while (k < label.size() && i < compact.size()) {
                if (compact[i] == label[k]) {
                    ++i;
                    ++k;
                } else if (k > 0 && stray(compact[i]) && i + 1 < compact.size() && compact[i + 1] == label[k]) {
                    ++i;
                } else {
                    break;
                }
            }
            if (k == label.size()) {
                *end = i;
                return start;
            }
        }
        return std::u32string::npos;
    }

    // The text without the blanks and separators (":", ";", ",", "|") before the value.
    static std::u32string StripLead(const std::u32string& text)
    {
        size_t i = 0;
        while (i < text.size()) {
            char32_t c = FoldWidth(text[i]);
            if (!(IsSpace(c) || c == U':' || c == U';' || c == U',' || c == U'|' || c == 0x3001))
                break;
            ++i;
        }
        return text.substr(i);
    }

    static bool HoldsLabel(const std::u32string& text, const std::u32string& label)
    {
        size_t end = 0;
        return FindLabel(Compact(text, nullptr), label, 0, &end) != std::u32string::npos;
    }

    // A label of the form with nothing after it ("名称：", "纳税人识别号："): not a value.
    static bool IsLabel(const std::u32string& text)
    {
        std::u32string compact = Compact(text, nullptr);
        return !compact.empty() && (compact.back() == U':' || compact.back() == U';');
    }

    // The text printed under a label whose value is not beside it (a long label fills its
    // cell and the value goes on the next line): the first cell of the next line that overlaps
    // the label's cell.
    std::u32string TextBelow(size_t rowIndex, const Cell& label) const
    {
        for (size_t r = rowIndex + 1; r < m_rows.size() && r <= rowIndex + 2; ++r) {
            if (m_rows[r].cy - m_rows[rowIndex].cy > 2.5f * m_rows[rowIndex].height)
                break;
            for (const Cell& cell : m_rows[r].cells)
                if (cell.x1 > label.x0 && cell.x0 < label.x1 && !IsLabel(cell.text))
                    return StripLead(cell.text);
        }
        return {};
    }

    // The x-range of the "金额" column on the item table's header row: from half-way after the
    // header before it (headers stand in the middle of their columns) to the header after it
    // (amounts are set flush right, often past their own header). "金    额" may be two cells.
    static bool AmountColumn(const Row& headerRow, float* left, float* right)
    {
        const std::vector<Cell>& cells = headerRow.cells;
        for (size_t c = 0; c < cells.size(); ++c) {
            std::u32string compact = Compact(cells[c].text, nullptr);
            size_t last = c;
            if (compact == U"\u91D1" && c + 1 < cells.size() && Compact(cells[c + 1].text, nullptr) == U"\u989D")
                last = c + 1;
            else if (compact.rfind(U"\u91D1\u989D", 0) != 0)
                continue;
            *left = c > 0 ? (cells[c - 1].x1 + cells[c].x0) / 2 : cells[c].x0 - (cells[c].x1 - cells[c].x0);
            *right = last + 1 < cells.size() ? cells[last + 1].x0 : cells[last].x1 + (cells[last].x1 - cells[c].x0);
            return true;
        }
        return false;
    }

    // The row's words (pieces with no more than a narrow gap between them) whose middles lie
    // between left and right, a blank between two.
    static std::u32string TextBetween(const Row& row, float left, float right)
    {
        std::u32string text, word;
        float wordLeft = 0, wordRight = 0;
        auto close = [&] {
            const float middle = (wordLeft + wordRight) / 2;
            if (!word.empty() && middle >= left && middle <= right)
                text += (text.empty() ? U"" : U" ") + word;
            word.clear();
        };
        for (const TextPiece* piece : row.pieces) {
            if (!word.empty() && piece->x0 - wordRight > 0.25f * row.height)
                close();
            if (word.empty())
                wordLeft = piece->x0;
            word += piece->text;
            wordRight = piece->x1;
        }
        close();
        return text;
    }

    // Whether a row of "合计" is there at all. OCR loses that label now and then; the amounts
    // of that row are then found on the row above "价税合计", where the form prints them.
    bool HasTotalRow() const
    {
        return std::any_of(m_rows.begin(), m_rows.end(), [](const Row& row) { return IsTotalRow(row); });
    }

    // The row of "价税合计" (the total with tax in words and figures).
    static bool IsGrandTotalRow(const Row& row)
    {
        std::u32string joined;
        for (const Cell& cell : row.cells)
            joined += cell.text;
        return Compact(joined, nullptr).find(U"\u4EF7\u7A0E\u5408\u8BA1") != std::u32string::npos;
    }

    // The row of "合计" ("合    计" may be two cells), but not that of "价税合计".
    static bool IsTotalRow(const Row& row)
    {
        std::u32string joined;
        for (const Cell& cell : row.cells)
            joined += cell.text;
        return Compact(joined, nullptr).rfind(U"\u5408\u8BA1", 0) == 0;
    }

    // The first amount of the row in the column's cell, or else the first of the row.
    static std::string MoneyInColumn(const Row& row, const Cell* column)
    {
        if (column) {
            float middle = (column->x0 + column->x1) / 2;
            for (const Cell& cell : row.cells)
                if (cell.x0 <= middle + (column->x1 - column->x0) && cell.x1 >= column->x0 - row.height) {
                    std::string money = FindMoney(cell.text);
                    if (!money.empty())
                        return money;
                }
        }
        for (const Cell& cell : row.cells) {
            std::string money = FindMoney(cell.text);
            if (!money.empty())
                return money;
        }
        return {};
    }

    std::vector<Row> m_rows;
};

std::string FirstValid(const std::vector<std::u32string>& values, std::string (*read)(const std::u32string&))
{
    for (const std::u32string& value : values) {
        std::string text = read(value);
        if (!text.empty())
            return text;
    }
    return {};
}

std::string ReadNumber(const std::u32string& value)
{
    std::string digits = FirstDigits(value);
    return digits.size() == 8 || digits.size() == 20 ? digits : std::string();
}

std::string ReadCode(const std::u32string& value)
{
    std::string digits = FirstDigits(value);
    return digits.size() == 10 || digits.size() == 12 ? digits : std::string();
}

std::string ReadName(const std::u32string& value)
{
    return ToUtf8(TidyName(value));
}

// The railway e-ticket names only its buyer, "购买方名称:", with the buyer's "统一社会信用代码:"
// beside it, and prints its fare (票价), which is the total with tax; a refund's ticket prints the
// refund fee (退票费) in its place. Some print the amount without tax (金额) and the tax too.
void ReadRailwayTicket(const Form& form, FapiaoFields* fields)
{
    std::vector<std::u32string> buyer = form.LabelValues(U"\u8D2D\u4E70\u65B9\u540D\u79F0", true);
    if (buyer.empty())
        return;
    const std::u32string creditCode = U"\u7EDF\u4E00\u793E\u4F1A\u4FE1\u7528\u4EE3\u7801";
    // The credit code's label may follow the name in the same cell, without a blank between.
    fields->buyerName = ReadName(buyer[0].substr(0, buyer[0].find(creditCode)));
    fields->buyerTaxId = FirstValid(form.LabelValues(creditCode, true), FindTaxId);
    fields->total = FirstValid(form.LabelValues(U"\u7968\u4EF7", true), FindMoney);
    if (fields->total.empty())
        fields->total = FirstValid(form.LabelValues(U"\u9000\u7968\u8D39", true), FindMoney);
    fields->amount = FirstValid(form.LabelValues(U"\u91D1\u989D", true), FindMoney);
}

}  // namespace

FapiaoFields ReadLayout(const std::vector<TextPiece>& pieces, std::string* sumAmount)
{
    Form form(pieces);
    FapiaoFields fields;
    // 发票号码, 发票代码, 开票日期
    fields.number = FirstValid(form.LabelValues(U"\u53D1\u7968\u53F7\u7801", false), ReadNumber);
    fields.code = FirstValid(form.LabelValues(U"\u53D1\u7968\u4EE3\u7801", false), ReadCode);
    fields.issueDate = FirstValid(form.LabelValues(U"\u5F00\u7968\u65E5\u671F", false), NormaliseDate);
    // 名称: and 识别号: — the buyer's come first (above, or to the left of, the seller's).
    std::vector<std::pair<size_t, float>> namePlaces;
    std::vector<std::u32string> names = form.LabelValues(U"\u540D\u79F0", true, &namePlaces);
    if (names.size() >= 2) {
        fields.buyerName = ReadName(names[0]);
        fields.sellerName = ReadName(names[1]);
    }
    std::vector<std::u32string> idValues = form.LabelValues(U"\u8BC6\u522B\u53F7", true);
    if (idValues.size() >= 2) {
        fields.buyerTaxId = FindTaxId(idValues[0]);
        fields.sellerTaxId = FindTaxId(idValues[1]);
    } else if (namePlaces.size() >= 2) {
        fields.buyerTaxId = form.TaxIdBelow(namePlaces[0].first, namePlaces[0].second);
        fields.sellerTaxId = form.TaxIdBelow(namePlaces[1].first, namePlaces[1].second);
    }
    if (names.size() < 2)
        ReadRailwayTicket(form, &fields);
    size_t headerRow = 0;
    const Cell* header = form.ItemHeader(&headerRow);
    if (header)
        fields.itemName = ReadName(form.ItemName(headerRow, *header));
    // The amount is the first line item's; the "合计" row's sum stands where no item's own
    // amount can be read, and is what the older invoice's QR code carries.
    const std::string sum = form.AmountWithoutTax();
    if (sumAmount)
        *sumAmount = sum;
    if (header)
        fields.amount = form.FirstItemAmount(headerRow, *header);
    if (fields.amount.empty())
        fields.amount = sum;
    if (fields.total.empty())
        fields.total = form.TotalWithTax();
    return fields;
}

}  // namespace orvend::engine::fapiao
