#pragma once
// Whether the texts of a window fit their controls: every visible label, button, check box,
// radio button, group box title, tab, drop-down (closed, and each item of its opened list), and
// the kit's own text widgets (cards, tiles, drop-down boxes), is measured in its own
// font against the room its control gives it; text-holding siblings must not overlap, and a
// control must lie inside its parent. A window's title must show whole in its caption (the
// desktop's title bar, or the caption a dialog draws itself), and an empty box's placeholder in
// the box. The kit's drop-down boxes show every entry clear of their arrow; the kit's fields of
// one column end together; start-page tiles side by side are laid out alike, and a start-page
// list's column heads stand over its columns. Painted parts the window draws itself (a close
// box) are given in the root's coordinates: no text may lie under them. Each fault is one line:
// "where: class 'text' what".
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

QStringList TextFitFaults(QWidget* root, const QString& where, const QList<QRect>& painted = {});
