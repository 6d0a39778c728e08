// The OrvendPDF executable: everything lives in the application object.
#include "program/OrvendPDFApp.h"

int main(int argc, char** argv)
{
    COrvendPDFApp app;
    return app.Run(argc, argv);
}
