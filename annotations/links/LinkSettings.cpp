/*
 * Carries settings between a link annotation and the link settings dialog, translating the border
 * style codes on the way. FillFromLink loads the dialog before it is shown; ApplyAppearance and
 * ApplyAction write the choices back, each on its own. Nothing is kept between calls.
 */
#include "annotations/links/LinkSettings.h"

#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "engine/IPD_Annot.h"

namespace LinkSettings {

int EngineBorderStyle(int dialogStyle)
{
    switch (dialogStyle) {
    case COrvEdt_LinkSettingDlg::kDashed: return PD_BORDER_DASHED;
    case COrvEdt_LinkSettingDlg::kUnderline: return PD_BORDER_UNDERLINE;
    default: return PD_BORDER_SOLID;
    }
}

// An engine style the dialog does not offer shows as solid, and is written back as solid if the
// rectangle stays visible.
int DialogBorderStyle(int engineStyle)
{
    switch (engineStyle) {
    case PD_BORDER_DASHED: return COrvEdt_LinkSettingDlg::kDashed;
    case PD_BORDER_UNDERLINE: return COrvEdt_LinkSettingDlg::kUnderline;
    default: return COrvEdt_LinkSettingDlg::kSolid;
    }
}

void FillFromLink(COrvEdt_LinkSettingDlg* dialog, IPD_Annot* link)
{
    if (!dialog || !link)
        return;
    PD_Destination destination;
    const QByteArray uri = link->GetURI();
    const QByteArray path = link->GetLaunchPath();
    // The first target found decides, in the order destination, address, file. A link with none of
    // them leaves the dialog's own m_action in place.
    if (link->GetGoToDestination(&destination))
        dialog->m_action = COrvEdt_LinkSettingDlg::kGoToView;
    else if (!uri.isEmpty())
        dialog->m_action = COrvEdt_LinkSettingDlg::kOpenWebPage;
    else if (!path.isEmpty())
        dialog->m_action = COrvEdt_LinkSettingDlg::kOpenFile;
    dialog->m_webAddress = uri;
    dialog->m_filePath = QString::fromUtf8(path);
    const int width = link->GetBorderWidth();
    int colour = 0;
    const bool hasColour = link->GetColor(&colour) != 0;
    // A link border shows only with a colour and a width.
    dialog->m_rectVisible = (hasColour && width > 0) ? 1 : 0;
    // A width outside 1 to 10 becomes 1: both 0 and 12 do. A hidden border thus starts at width 1
    // if the user turns it on.
    dialog->m_borderWidth = (width >= 1 && width <= 10) ? width : 1;
    dialog->m_borderStyle = DialogBorderStyle(link->GetBorderStyle());
    dialog->m_highlightMode = link->GetHighlightMode();
    if (hasColour)
        dialog->m_colour = ColorRef(colour);
}

void ApplyAppearance(const COrvEdt_LinkSettingDlg& dialog, IPD_Annot* link)
{
    if (!link)
        return;
    if (dialog.m_rectVisible) {
        link->SetBorderWidth(dialog.m_borderWidth);
        link->SetBorderStyle(EngineBorderStyle(dialog.m_borderStyle));
        link->SetColor(int(dialog.m_colour));
        link->SetOpacity(1.0f);
    } else {
        // An invisible rectangle is one without a border: a link edited to hide its rectangle
        // must lose the border it had.
        link->SetBorderWidth(0);
    }
    link->SetHighlightMode(dialog.m_highlightMode);
    if (dialog.m_noColour)
        link->SetOpacity(1.0f);
    // Comes after the setters so that the new look takes in all of them.
    link->UpdateAppearance();
}

// Any action other than web page or file leaves the link's target as it was.
void ApplyAction(const COrvEdt_LinkSettingDlg& dialog, IPD_Annot* link)
{
    if (!link)
        return;
    if (dialog.m_action == COrvEdt_LinkSettingDlg::kOpenWebPage)
        link->SetURI(dialog.m_webAddress.constData());
    else if (dialog.m_action == COrvEdt_LinkSettingDlg::kOpenFile)
        link->SetLaunchPath(dialog.m_filePath.toUtf8().constData());
}

}  // namespace LinkSettings
