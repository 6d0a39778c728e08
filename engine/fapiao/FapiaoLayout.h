#pragma once
// Reads the fields of an invoice from text placed as on the printed form: rows of cells, the
// labels of the form ("发票号码：", "名称：", "纳税人识别号：", …) and the values beside them, the
// item table's columns and the total row. Works for the older electronic VAT invoice (buyer
// above seller) and the fully digital invoice (buyer left of seller), from page text or OCR.
#include <string>
#include <vector>

#include "engine/fapiao/FapiaoFields.h"

namespace orvend::engine::fapiao {

// A piece of text (a character, a word, a text object) with its box, y growing downwards.
struct TextPiece {
    std::u32string text;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The page draws a blank right after it on the same line. A font's blank may be narrower
    // than the gap read as one ("MagicBook Pro"), so the gap alone would lose it.
    bool blankAfter = false;
};

// The amount read is the first line item's own; sumAmount, when given, receives the invoice's
// amount without tax (the "合计" row's), which the older invoice's QR code carries.
FapiaoFields ReadLayout(const std::vector<TextPiece>& pieces, std::string* sumAmount = nullptr);

}  // namespace orvend::engine::fapiao
