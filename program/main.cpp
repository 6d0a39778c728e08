// The OrvendPDF executable: everything lives in the application object.
#include "services/FileTypeRegistration.h"
#include "program/OrvendPDFApp.h"

int main(int argc, char** argv)
{
    // The register switches need no window system: handled before the application object exists.
    if (const int status = RunRegisterSwitches(argc, argv); status >= 0)
        return status;
    COrvendPDFApp app;
    return app.Run(argc, argv);
}
