#pragma once
// Internal to the engine: the character properties that text selection and find need, over
// the Unicode tables MuPDF carries (case mapping and general categories).
#include <string>
#include <vector>

namespace orvend::engine {

// Code points of UTF-8 text; malformed bytes become U+FFFD.
std::vector<int> DecodeUtf8(const char* text);
void AppendUtf8(std::string& out, int codePoint);

// Simple case folding: upper then lower case, so that every case variant of a letter
// (final sigma included) meets in one code point.
int FoldCase(int codePoint);

bool IsWhitespace(int codePoint);

// How a character takes part in words.
enum class WordClass {
    Letter,  // letters, digits, marks and connectors of scripts that separate words
    Ideograph,  // Han and Hiragana: each character is a word of its own
    Katakana,  // a run of Katakana is one word
    Space,
    Other,  // punctuation and symbols: each one alone
};
WordClass ClassifyForWords(int codePoint);

// Apostrophes that join two letters into one word ("don't").
bool IsInWordApostrophe(int codePoint);

// True when a word ends between codes[i - 1] and codes[i] (i from 0 to codes.size(); both
// ends of the text are boundaries).
bool IsWordBoundaryAt(const std::vector<int>& codes, size_t i);

// . ! ? and their full-width forms end a sentence.
bool IsSentenceTerminator(int codePoint);
// Full-width terminators end a sentence even without a following space.
bool IsFullWidthTerminator(int codePoint);
// Closing quotes and brackets that stay with the sentence they close.
bool IsSentenceCloser(int codePoint);

}  // namespace orvend::engine
