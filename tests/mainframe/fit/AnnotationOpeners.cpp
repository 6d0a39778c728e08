// The pane over a selected annotation: copy, delete, note and properties.
#include "FitOpeners.h"
#include "document/view/OrvEdt_PDFView.h"
#include "annotations/AnnotServices.h"
#include "annotations/panes/AnnotActionPane.h"
#include "annotations/panes/AnnotPropertyPane.h"
#include "program/OrvendPDFApp.h"

FIT_OPENER(AnnotActionPane)
{
    CAnnotServices services;
    services.host = run.App();
    CAnnotActionPane pane(services, run.ActivePageView());
    pane.resize(pane.sizeHint());
    run.CheckShown(&pane, QStringLiteral("annotation action pane"));
}
