/*
 * Carries border colour, fill colour, opacity and width between the pane's controls and what it
 * edits. ReadValues() fills the shared members from the annotation or the kind's defaults and then
 * updates the controls from them. ApplyColour() goes the other way for one row, writing the
 * annotation or host first and then the defaults.
 */
#include "annotations/panes/AnnotShapePane.h"

#include "annotations/AnnotSettings.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IHost.h"
#include "engine/IPD_Annot.h"
#include "services/LangService.h"

CAnnotShapePane::CAnnotShapePane(const CAnnotServices& services, int kind, Mode mode, QWidget* parent)
    : CAnnotPropertyPane(services, kind, mode, parent)
{
    m_cardInset = 1;
    m_colour[kFillRow] = kNoColour;
    AddColourRow(kColourRow, LangText(62131), kColourPresets, false);
    AddColourRow(kFillRow, LangText(62132), kFillPresets, true);
    AddSliders(LangText(62129), LangText(62133));
    FinishLayout();
}

void CAnnotShapePane::ReadValues()
{
    if (GetMode() == Mode::Annot) {
        IPD_Annot* annot = Annot();
        m_colour[kColourRow] = ColourOf(annot);
        m_colour[kFillRow] = InteriorColourOf(annot);
        // With the annotation gone, opacity and width keep their last values.
        if (annot) {
            m_opacity = PercentOf(annot->GetOpacity());
            m_width = annot->GetBorderWidth();
        }
        ShowOpacity(false);
        ShowWidth(false);
    } else if (const CAnnotSetting* defaults = Defaults()) {
        m_colour[kColourRow] = ColorRef(defaults->borderColor);
        // The defaults hold colours as int: a stored -1 becomes 0xFFFFFFFF here, which is
        // kNoColour.
        m_colour[kFillRow] = ColorRef(defaults->fillColor);
        m_opacity = PercentOf(defaults->opacity);
        m_width = defaults->borderWidth;
        ShowOpacity(true);
        ShowWidth(true);
    } else {
        // Without defaults only the opacity is reset; colours and width stay as the members have
        // them.
        m_opacity = 100;
        ShowOpacity(true);
    }
    // Runs after the branches because each may have changed the colours.
    TintOpacitySlider(m_colour[kColourRow]);
    SelectPresetOf(kColourRow, m_colour[kColourRow]);
    SelectPresetOf(kFillRow, m_colour[kFillRow]);
}

void CAnnotShapePane::ApplyColour(int row)
{
    // The opacity slider shows the border colour in either case.
    TintOpacitySlider(m_colour[kColourRow]);
    const ColorRef colour = m_colour[row];
    CAnnotSetting* defaults = Defaults();
    if (row == kColourRow) {
        if (GetMode() == Mode::Annot) {
            // The annotation is looked up anew, since it may have gone while the pane was open.
            if (IAnnotHandler* handler = Handler(); handler && Annot())
                handler->SetBorderColor(Page(), Annot(), colour);
        } else if (m_services.host) {
            m_services.host->SetKindColor(m_kind, int(colour));
        }
        if (defaults)
            defaults->borderColor = int(colour);
    } else {
        // In tool mode a fill goes to the defaults only; the host's colour for the kind is set
        // from the border row.
        if (GetMode() == Mode::Annot) {
            if (IAnnotHandler* handler = Handler(); handler && Annot())
                handler->SetFillColor(Page(), Annot(), colour);
        }
        if (defaults)
            defaults->fillColor = int(colour);
    }
    SaveDefaults();
}
