// main() of the Qt test programs that make widgets.
#include <QApplication>

#include "common/QtTestProgram.h"

int main(int argc, char** argv)
{
    return orvend::test::RunQtTestProgram<QApplication>(argc, argv);
}
