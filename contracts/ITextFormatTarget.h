#pragma once
// Receives the text attributes chosen in the text-editing pane.

class ITextFormatTarget {
public:
    // Index into the system font list.
    virtual void SetFont(int fontIndex) = 0;
    virtual void SetFontSize(float size) = 0;
    virtual void SetAlignment(int alignment) = 0;
    virtual void SetItalic(int on) = 0;
    virtual void SetBold(int on) = 0;
    virtual void SetUnderline(int on) = 0;
    // ARGB colour.
    virtual void SetColor(unsigned argb) = 0;
    // 0 normal, 1 superscript, 2 subscript.
    virtual void SetScript(int script) = 0;
    // Font for text not yet typed.
    virtual void SetNewTextFont(int fontIndex) = 0;
    virtual ~ITextFormatTarget() = default;
};
