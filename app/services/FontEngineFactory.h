#pragma once
// What the font list asks of the engine's font factory of a document. The document layer hands
// in an adapter over the engine's factory; the list only decides which of the two roads to take.
class IPD_Font;
struct FontDescription;

class IEngineFontFactory {
public:
    virtual ~IEngineFontFactory() = default;
    // One of the 14 standard fonts by its standard name ("Helvetica-Bold").
    virtual IPD_Font* LoadStandardFont(const char* standardName, int embed) = 0;
    // A font for an installed face.
    virtual IPD_Font* CreateFontFromLogFont(const FontDescription& face, int vertical, int embed) = 0;
};
