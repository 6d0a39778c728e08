#pragma once
// The window classes the program can show, read from its sources: every class that derives,
// directly or through other classes of the program, from QDialog, from the navigation panel's
// pane, or that is named a pane and derives from QWidget. A class that only serves as the base
// of others is left out: its subclasses are what a user sees. Qt's input dialog counts as one
// where the sources use it. So a dialog or pane added to the
// program is found here without anyone listing it.
#include <QSet>
#include <QString>

QSet<QString> WindowClassesInSource(const QString& sourceRoot);
