#pragma once
// The host's shared settings: a colour per annotation type, the mode flags and the system font list.

class IFontList;

class IHostSettings {
public:
    // Per-annotation-type colours for types 1 to 28; -1 when none was set.
    virtual void SetKindColor(int annotType, int color) = 0;
    virtual int GetKindColor(int annotType) = 0;
    // Bit 0: translate-selection mode.
    virtual void SetModeFlags(int flags) = 0;
    virtual int GetModeFlags() = 0;
    // The system font list, made and filled on the first call.
    virtual IFontList* GetFontList() = 0;

protected:
    virtual ~IHostSettings() = default;
};
