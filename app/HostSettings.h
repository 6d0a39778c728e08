#pragma once
// The host's shared settings: a colour per annotation type, the mode flags and the system font
// list, made on the first request and kept until the host goes.

#include <array>
#include <memory>

#include "contracts/IHostSettings.h"

class CHostSettings : public virtual IHostSettings {
public:
    CHostSettings();
    ~CHostSettings() override;

    void SetKindColor(int annotType, int color) override;
    int GetKindColor(int annotType) override;
    void SetModeFlags(int flags) override { m_modeFlags = flags; }
    int GetModeFlags() override { return m_modeFlags; }
    IFontList* GetFontList() override;

protected:
    void ClearKindColors() { m_kindColors.fill(-1); }
    void ReleaseFontList();

private:
    std::unique_ptr<IFontList> m_fontList;
    std::array<int, 29> m_kindColors;
    int m_modeFlags = 0;
};
