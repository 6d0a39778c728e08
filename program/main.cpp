// The OrvendPDF executable: everything lives in the application object.
#include "app/OrvendPDFApp.h"

int main(int argc, char** argv)
{
    COrvendPDFApp app;
    return app.Run(argc, argv);
}
