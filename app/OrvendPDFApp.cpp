#include "app/OrvendPDFApp.h"

#include <QApplication>
#include <QMainWindow>

COrvendPDFApp::COrvendPDFApp() = default;
COrvendPDFApp::~COrvendPDFApp() = default;

int COrvendPDFApp::Run(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("OrvendPDF"));
    window.resize(1024, 768);
    window.show();
    return qtApp.exec();
}
