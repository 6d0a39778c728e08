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

// The root element of the text, or null when it is empty, malformed or too deep.
std::unique_ptr<XmlElementImpl> ReadXmlText(const void* bytes, size_t length);

// The tree as UTF-8 text without declaration or indentation.
std::string WriteXmlText(const XmlElementImpl& root);

}  // namespace orvend::engine
