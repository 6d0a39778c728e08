#pragma once
// Whether a text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
// What the service stores comes back in its JSON replies, which must stay UTF-8 for every client.
#include <string_view>

bool IsUtf8(std::string_view text);
