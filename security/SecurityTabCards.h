#pragma once
// The two tab cards at the top of the security dialogs (open password and permissions, or
// description and security): the same look and icons in each dialog.
#include <QObject>
#include <QRect>

class CCardStatic;
class QWidget;

// Makes the two cards on parent, in areas (a card widens about the pair's centre for a longer
// title), with the given title texts; their events reach filter.
void MakeSecurityTabCards(QWidget* parent, const QRect areas[2], const unsigned titleIds[2], QObject* filter,
                          CCardStatic* cards[2]);
