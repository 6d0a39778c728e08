#pragma once
// The invoice's QR code: finding it in a page image (zbar) and reading its comma-separated text
// "01,<type>,<code>,<number>,<amount>,<yyyymmdd>,<check code>,<crc>". The amount is the one
// without tax on the older invoices and the total with tax on the fully digital ones (types 31
// and 32, which have no code).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fapiao/FapiaoFields.h"

namespace orvend::engine::fapiao {

// The texts of every QR code in an 8-bit grey image (rows of width bytes, top down).
std::vector<std::string> DecodeQrCodes(const uint8_t* grey, int width, int height);

// Fills code, number, date and the amount without tax or the total (by the type) from an
// invoice QR text; false (fields untouched) when the text is not one.
bool ParseInvoiceQr(const std::string& text, FapiaoFields* fields);

}  // namespace orvend::engine::fapiao
