#include "annotations/panes/AnnotColorPane.h"

#include "annotations/AnnotSettings.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IHost.h"
#include "services/LangService.h"

CAnnotColorPane::CAnnotColorPane(const CAnnotServices& services, int kind, Mode mode, QWidget* parent)
    : CAnnotPropertyPane(services, kind, mode, parent)
{
    m_cardEllipse = 8;
    AddColourRow(kColourRow, LangText(62128), kColourPresets, false);
    FinishLayout();
}

void CAnnotColorPane::ReadValues()
{
    if (GetMode() == Mode::Annot) {
        m_colour[kColourRow] = ColourOf(Annot());
    } else if (const CAnnotSetting* defaults = Defaults()) {
        m_colour[kColourRow] = ColorRef(defaults->fillColor);
    } else {
        return;
    }
    SelectPresetOf(kColourRow, m_colour[kColourRow]);
}

void CAnnotColorPane::ApplyColour(int /*row*/)
{
    const ColorRef colour = m_colour[kColourRow];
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
