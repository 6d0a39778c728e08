#include "annotations/panes/AnnotLinePane.h"

#include "annotations/AnnotSettings.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IHost.h"
#include "engine/IPD_Annot.h"
#include "services/LangService.h"

CAnnotLinePane::CAnnotLinePane(const CAnnotServices& services, int kind, Mode mode, QWidget* parent)
    : CAnnotPropertyPane(services, kind, mode, parent)
{
    AddColourRow(kColourRow, LangText(62128), kColourPresets, false);
    AddSliders(LangText(62129), LangText(62130));
    SelectPresetOf(kColourRow, kColourPresets[0]);
    FinishLayout();
}

void CAnnotLinePane::ReadValues()
{
    if (GetMode() == Mode::Annot) {
        IPD_Annot* annot = Annot();
        m_colour[kColourRow] = ColourOf(annot);
        if (annot) {
            m_opacity = PercentOf(annot->GetOpacity());
            m_width = annot->GetBorderWidth();
        }
        ShowOpacity(false);
        ShowWidth(false);
    } else if (const CAnnotSetting* defaults = Defaults()) {
        m_colour[kColourRow] = ColorRef(defaults->borderColor);
        m_opacity = PercentOf(defaults->opacity);
        m_width = defaults->borderWidth;
        ShowOpacity(true);
        ShowWidth(true);
    } else {
        m_opacity = 100;
        ShowOpacity(true);
    }
    TintOpacitySlider(m_colour[kColourRow]);
    SelectPresetOf(kColourRow, m_colour[kColourRow]);
}

void CAnnotLinePane::ApplyColour(int /*row*/)
{
    const ColorRef colour = m_colour[kColourRow];
    TintOpacitySlider(colour);
    const bool fill = ColourIsFill(m_kind);
    if (GetMode() == Mode::Annot) {
        if (IAnnotHandler* handler = Handler()) {
            if (IPD_Annot* annot = Annot())
                fill ? handler->SetFillColor(Page(), annot, colour) : handler->SetBorderColor(Page(), annot, colour);
        }
    } else if (m_services.host) {
        m_services.host->SetKindColor(m_kind, int(colour));
    }
    if (CAnnotSetting* defaults = Defaults()) {
        (fill ? defaults->fillColor : defaults->borderColor) = int(colour);
        SaveDefaults();
    }
}
