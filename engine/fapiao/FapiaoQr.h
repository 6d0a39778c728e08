#pragma once
// The invoice's QR code: finding it in a page image (zbar) and reading its comma-separated text
// "01,<type>,<code>,<number>,<amount without tax>,<yyyymmdd>,<check code>,<crc>".
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fapiao/FapiaoFields.h"

namespace orvend::engine::fapiao {

// The texts of every QR code in an 8-bit grey image (rows of width bytes, top down).
std::vector<std::string> DecodeQrCodes(const uint8_t* grey, int width, int height);

// Fills code, number, date and amount from an invoice QR text; false (fields untouched) when
// the text is not one.
bool ParseInvoiceQr(const std::string& text, FapiaoFields* fields);

}  // namespace orvend::engine::fapiao
