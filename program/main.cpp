// The OrvendPDF executable: everything lives in the application object.
#include "engine/PDSDK.h"
#include "services/FileTypeRegistration.h"
#include "program/FirstPageAhead.h"
#include "program/OrvendPDFApp.h"
#include "program/SessionBusAutolaunch.h"

int main(int argc, char** argv)
{
    // Before any thread reads the environment.
    CSessionBusAutolaunch::DisableWhereItCannotWork();
    // The register switches need no window system: handled before the application object exists.
    if (const int status = RunRegisterSwitches(argc, argv); status >= 0)
        return status;
    // The command line's file is opened, and its first page recorded, while Qt starts. The
    // engine is loaded first, as start-up would load it a moment later.
    CFirstPageAhead firstPageAhead;
    if (const QString file = CFirstPageAhead::FileOfCommandLine(argc, argv); !file.isEmpty() && PDF_LoadSDK(nullptr) == 0)
        firstPageAhead.Start(file);
    COrvendPDFApp app;
    app.SetFirstPageAhead(&firstPageAhead);
    return app.Run(argc, argv);
}
