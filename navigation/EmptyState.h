#pragma once
// The empty state of the panes: the "nothing here" picture of the skin folder at half its size
// at screen resolution, its top 24 pixels down and centred, with a grey text below it.
#include <QImage>
#include <QString>

class QPainter;
class QRect;

class CEmptyState {
public:
    explicit CEmptyState(unsigned textId) : m_textId(textId) {}
    void Paint(QPainter* painter, const QRect& client);

private:
    unsigned m_textId;
    QImage m_picture;
    bool m_made = false;
};
