// The object panes of the edit tools: the text format pane and the image pane, shown over the
// page view as the tools show them.
#include "FitOpeners.h"
#include "document/view/OrvEdt_PDFView.h"
#include "editing/ImageObjectPane.h"
#include "editing/TextFormatPane.h"
#include "program/OrvendPDFApp.h"

FIT_OPENER(TextFormatPane)
{
    CTextFormatPane pane(run.App(), run.ActivePageView());
    pane.resize(pane.sizeHint());
    run.CheckShown(&pane, QStringLiteral("text format pane"));
}

FIT_OPENER(ImageObjectPane)
{
    CImageObjectPane pane(nullptr, run.ActivePageView());
    pane.resize(pane.sizeHint());
    run.CheckShown(&pane, QStringLiteral("image pane"));
}
