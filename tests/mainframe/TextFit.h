#pragma once
// Whether the texts of a window fit their controls: every visible label, button, check box,
// radio button, group box title, tab, drop-down (closed, and each item of its opened list), and
// the kit's own text widgets (cards, tiles, drop-down boxes), is measured in its own
// font against the room its control gives it; text-holding siblings must not overlap, and a
// control must lie inside its parent. Each fault is one line: "where: class 'text' what".
#include <QString>
#include <QStringList>

class QWidget;

QStringList TextFitFaults(QWidget* root, const QString& where);
