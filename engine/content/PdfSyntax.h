#pragma once
// Internal to the engine: writing numbers, names and strings of content streams.
#include <string>
#include <string_view>

namespace orvend::engine::content {

// The shortest decimal text (no exponent) that reads back as the same float; "0" for values
// that are not finite or so small that no reader keeps them apart from 0.
void AppendNumber(std::string& out, float value);

// "/Name" with the characters outside the regular set written as #xx.
void AppendName(std::string& out, std::string_view name);

// A string operand: literal with escapes for mostly printable bytes, hexadecimal otherwise.
void AppendString(std::string& out, std::string_view bytes);

}  // namespace orvend::engine::content
