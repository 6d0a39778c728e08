// The advanced search, on each of its scopes.
#include "FitOpeners.h"
#include "document/model/OrvendPDFDoc.h"
#include "navigation/AdvancedSearchDlg.h"
#include "navigation/NavContext.h"
#include "program/OrvendPDFApp.h"

FIT_OPENER(AdvancedSearch)
{
    CNavContext context;
    context.document = run.ActiveDocument();
    context.pageView = run.ActivePageView();
    context.host = run.App();
    CAdvancedSearchDlg dialog(context, run.Frame());
    for (int scope : {CAdvancedSearchDlg::kCurrentDocument, CAdvancedSearchDlg::kOpenDocuments, CAdvancedSearchDlg::kFolder}) {
        dialog.SetScope(scope);
        run.CheckShown(&dialog, QStringLiteral("advanced search, scope %1").arg(scope));
    }
}
