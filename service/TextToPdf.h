#pragma once
// A plain text file laid out on A4 pages as a PDF (MuPDF's story layout and PDF writer).
#include <string>

// 0 when the PDF was written; otherwise the reason is in error.
int TextToPdf(const std::string& input, const std::string& output, std::string& error);
