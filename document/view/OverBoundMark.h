#pragma once
// The mark on a page whose recording or drawing went over the engine's work bounds (a
// decompression bomb, a page MuPDF would take minutes on): the engine stopped it, so the page
// shows white or half drawn, and the mark tells the reader why instead of leaving a page that
// looks empty.
#include <QString>

class QPainter;
class QRect;

// Language string of the mark's text.
constexpr unsigned kPageOverBoundTextId = 34490;

// The mark's text in the current language.
QString PageOverBoundText();

// Draws the mark over the part of the page (pageRect, view pixels) that lies in the client
// area: an amber frame round that part and the text in a box at its centre, so it is seen
// wherever the page is scrolled.
void DrawOverBoundMark(QPainter* painter, const QRect& pageRect, const QRect& client);
