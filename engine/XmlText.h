#pragma once
// Internal to the engine: XML text to element trees and back, through pugixml.
#include <cstddef>
#include <memory>
#include <string>

namespace orvend::engine {

class XmlElementImpl;

// Deeper documents are refused: nothing the program reads comes close, and the limit keeps
// hostile input from exhausting the stack.
constexpr int kMaxXmlDepth = 512;
// Longer texts are refused: the program's XML (language files, clipboard copies) is far smaller,
// and clipboard data from another program must not take unbounded memory.
constexpr size_t kMaxXmlBytes = 64u << 20;

// The root element of the text, or null when it is empty, malformed, too deep, too long, or has a
// document type declaration (none of our formats has one, and its entities are how hostile XML
// expands itself or reaches for files).
std::unique_ptr<XmlElementImpl> ReadXmlText(const void* bytes, size_t length);

// The tree as UTF-8 text without declaration or indentation.
std::string WriteXmlText(const XmlElementImpl& root);

}  // namespace orvend::engine
