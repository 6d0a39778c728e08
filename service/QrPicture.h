#pragma once
// A QR code of a text as a PNG picture (libqrencode, libpng).
#include <string>

// The PNG's bytes; empty when the text does not fit into a QR code.
std::string QrPng(const std::string& text);
