#pragma once
// Reads an invoice whose labels cannot be read from where its values stand in the printed
// form's fixed grid. Some issuers print every label (名称, 纳税人识别号, 价税合计 …) in a font
// without a Unicode map, so the labels come out as U+FFFD or stray signs while the values, in
// another font, read well. The anchors are values: the total in words (价税合计, 大写), the
// "合计" row of amounts above it, the password area's cipher text, the number and date at the top.
#include <vector>

#include "engine/fapiao/FapiaoFields.h"
#include "engine/fapiao/FapiaoLayout.h"

namespace orvend::engine::fapiao {

struct GridReading {
    FapiaoFields fields;
    // Whether the amount and the tax of the "合计" row ("***" when exempt) add up to the total.
    bool sumsAgree = false;
    // The "合计" row's amount without tax (what the older invoice's QR code carries); the
    // fields' amount is the first line item's own where its row shows one.
    std::string sumAmount;
    // Only the two parties' tax ids were found, side by side on one row, nothing to hold to the
    // QR code or to add up.
    bool taxIdsOnly = false;
};

GridReading ReadGrid(const std::vector<TextPiece>& pieces);

// Whether the page's Chinese cannot be read at all: not one ideograph, and many characters of a
// font without a Unicode map (an invoice saved again whose every Chinese font lost its map).
bool ChineseUnreadable(const std::vector<TextPiece>& pieces);

// The parties' names and the item of read, each only where it holds Chinese: on a page whose
// Chinese cannot be read these are what OCR of its picture is for, and a value without one
// ideograph read where the page prints Chinese is a misreading.
FapiaoFields ChineseNamesOf(const FapiaoFields& read);

// Whether fields found by their place in the form agree with the invoice's QR code: every field
// both give (date, code, number, amount, total) is the same, and an amount is among them.
bool GridAgreesWithQr(const FapiaoFields& grid, const FapiaoFields& qr);

}  // namespace orvend::engine::fapiao
