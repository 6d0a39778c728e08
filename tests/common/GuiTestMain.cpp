// main() of the Qt test programs that make no widgets (the services, the document model): a
// QGuiApplication, so that they link no widget module.
#include <QGuiApplication>

#include "common/QtTestProgram.h"

int main(int argc, char** argv)
{
    return orvend::test::RunQtTestProgram<QGuiApplication>(argc, argv);
}
