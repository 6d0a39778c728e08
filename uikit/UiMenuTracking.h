#pragma once
// Shows an element's menu (made by the kit's menu factory) centred on a screen point, with one
// command check-marked, and returns the chosen command without sending it: 0 when the menu was
// dismissed or the factory knows no such menu.
#include <QPoint>

class QWidget;

unsigned TrackMenuCentred(int menuId, QWidget* owner, unsigned checkedCommand, const QPoint& screenPoint);
