#pragma once
// PDF to an Excel workbook: one sheet per page, holding the page's text as a table (TableLayout),
// numbers as numbers. Runs in the conversion's child process.
#include <functional>
#include <string>

namespace PdfToExcel {

// Converts input into the .xlsx output; tmpdir takes the workbook's row files while it is
// written. progress(done, total) after each page. Returns 0, or an exit status with the message
// in error.
int Run(const std::string& input, const std::string& output, const std::string& tmpdir,
        const std::function<void(int, int)>& progress, std::string& error);

// Reads a cell's text as a number when it is one as written in a table: "1234", "-1,234.50",
// "(1,234.50)" (negative), amounts with a currency sign before or after them ("$123",
// "¥ 1,234", "(1,234) ¥") and percentages ("-12%", stored as -0.12). Leading zeros ("007"), more
// than 15 digits, and anything else stay text. format: the number format that shows it as
// written ("#,##0.00", "\"¥ \"#,##0", "0%"); "" for a plain whole number.
bool ReadNumber(const std::string& text, double* value, std::string* format);

} // namespace PdfToExcel
