#include "service/PdfToExcel.h"

#include "engine/PDSDK.h"
#include "service/PdfToExcelPieces.h"
#include "service/TableLayout.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace PdfToExcel {

namespace {

const size_t kMaxDigits = 15;
const lxw_col_t kMaxColumns = 16384;
const lxw_row_t kMaxRows = 1048576;

TableLayout::Grid PageGrid(IPD_Page* page) {
    TableLayout layout;
    PdfToExcelPieces(layout).AddPage(page);
    return layout.Build();
}

// Number formats of the workbook, made once each.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : m_workbook(workbook) {}
    lxw_format* Number(const std::string& code) {
        if (code.empty()) return nullptr;
        lxw_format*& format = m_numbers[code];
        if (!format) {
            format = workbook_add_format(m_workbook);
            format_set_num_format(format, code.c_str());
        }
        return format;
    }
    lxw_format* Wrapped() {
        if (!m_wrapped) {
            m_wrapped = workbook_add_format(m_workbook);
            format_set_text_wrap(m_wrapped);
        }
        return m_wrapped;
    }

private:
    lxw_workbook* m_workbook;
    std::map<std::string, lxw_format*> m_numbers;
    lxw_format* m_wrapped = nullptr;
};

// Columns as wide as their longest line, within reason.
void SetWidths(lxw_worksheet* sheet, const TableLayout::Grid& grid) {
    std::vector<size_t> widest;
    for (const auto& row : grid) {
        widest.resize(std::max(widest.size(), row.size()), 0);
        for (size_t c = 0; c < row.size(); ++c) {
            size_t line = 0;
            for (char ch : row[c]) {
                if (ch == '\n') line = 0;
                else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) widest[c] = std::max(widest[c], ++line);
            }
        }
    }
    for (size_t c = 0; c < widest.size() && c < kMaxColumns; ++c) {
        auto col = static_cast<lxw_col_t>(c);
        worksheet_set_column(sheet, col, col, static_cast<double>(std::clamp<size_t>(widest[c] + 1, 6, 60)), nullptr);
    }
}

void WriteGrid(lxw_worksheet* sheet, const TableLayout::Grid& grid, Formats& formats) {
    SetWidths(sheet, grid);
    for (size_t r = 0; r < grid.size() && r < kMaxRows; ++r) {
        for (size_t c = 0; c < grid[r].size() && c < kMaxColumns; ++c) {
            const std::string& text = grid[r][c];
            if (text.empty()) continue;
            auto row = static_cast<lxw_row_t>(r);
            auto col = static_cast<lxw_col_t>(c);
            double value = 0;
            std::string code;
            if (ReadNumber(text, &value, &code))
                worksheet_write_number(sheet, row, col, value, formats.Number(code));
            else
                worksheet_write_string(sheet, row, col, text.c_str(),
                                       text.find('\n') != std::string::npos ? formats.Wrapped() : nullptr);
        }
    }
}

} // namespace

bool ReadNumber(const std::string& text, double* value, std::string* format) {
    std::string body = text;
    bool bracketed = body.size() > 2 && body.front() == '(' && body.back() == ')';
    if (bracketed) body = body.substr(1, body.size() - 2);
    bool negative = !body.empty() && body[0] == '-';
    if (negative && bracketed) return false;
    size_t i = negative ? 1 : 0;
    std::string digits;
    size_t run = 0, groups = 0, decimals = 0;
    bool point = false;
    for (; i < body.size(); ++i) {
        char c = body[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (point) ++decimals;
            else ++run;
        } else if (c == ',' && !point && run >= 1 && (groups > 0 ? run == 3 : run <= 3)) {
            ++groups;
            run = 0;
        } else if (c == '.' && !point && run >= 1) {
            point = true;
        } else {
            return false;
        }
    }
    size_t whole = digits.size() - decimals;
    if (digits.empty() || digits.size() > kMaxDigits || (groups > 0 && run != 3) || (point && decimals == 0)) return false;
    // "007" is a code, not seven.
    if (whole > 1 && digits[0] == '0') return false;
    std::string plain = (negative || bracketed ? "-" : "") + digits.substr(0, whole) +
                        (point ? "." + digits.substr(whole) : std::string());
    *value = std::strtod(plain.c_str(), nullptr);
    std::string code = groups > 0 ? "#,##0" : "0";
    if (point) code += "." + std::string(decimals, '0');
    if (bracketed) code += ";(" + code + ")";
    else if (groups == 0 && !point) code.clear();
    *format = code;
    return true;
}

int Run(const std::string& input, const std::string& output, const std::string& tmpdir,
        const std::function<void(int, int)>& progress, std::string& error) {
    IPD_Document* document = PDSDK_NewDocument();
    if (!document) return error = "the PDF engine could not start", 2;
    int status = document->Load(input.c_str(), 0);
    if (status != PD_LOAD_OK) {
        PDSDK_ReleaseDocument(document);
        return error = status == PD_LOAD_PASSWORD ? "the PDF is protected by a password" : "the file is no readable PDF", 2;
    }
    // Each sheet goes out row by row through a file in tmpdir, so a long document never sits in
    // memory whole.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpdir.c_str());
    lxw_workbook* workbook = workbook_new_opt(output.c_str(), &options);
    if (!workbook) {
        PDSDK_ReleaseDocument(document);
        return error = "the workbook could not be made", 3;
    }
    Formats formats(workbook);
    int count = document->CountPages();
    for (int i = 0; i < count; ++i) {
        std::string name = "Page " + std::to_string(i + 1);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
        if (IPD_Page* page = document->GetPage(i)) {
            if (sheet) WriteGrid(sheet, PageGrid(page), formats);
            page->Release();
        }
        progress(i + 1, count);
    }
    PDSDK_ReleaseDocument(document);
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::remove(output.c_str());
        return error = "the workbook could not be written", 3;
    }
    return 0;
}

} // namespace PdfToExcel
