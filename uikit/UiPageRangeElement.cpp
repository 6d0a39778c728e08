/*
 * Hosts a child edit for a page range and converts between the text the user sees and the
 * comma-terminated form handed to callers. GetRangeText passes the edit's text through
 * NormaliseRange, and SetRangeText passes incoming text through ShownRange. The edit is created
 * hidden and follows SetVisible from then on; the element itself paints only the underline.
 */
#include "uikit/UiPageRangeElement.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "uikit/PageRangeEdit.h"

namespace {
// The edit keeps this height whatever the element's height is; in a 30 high rectangle it starts
// one pixel above the top.
constexpr int kEditHeight = 32;
const QString kSample = QStringLiteral("0123456789");
}  // namespace

CUiPageRangeElement::~CUiPageRangeElement()
{
    delete m_edit.data();
}

void CUiPageRangeElement::Init(const QString& text, const QString& tooltip, const QRect& rect, QWidget* parent,
                               QWidget* owner, const QString& iconPath, int commandId)
{
    CUiEditElement::Init(text, tooltip, rect, parent, owner, iconPath, commandId);
    if (!parent || m_edit)
        return;
    m_edit = new CPageRangeEdit(parent);
    if (GetFont())
        m_edit->setFont(*GetFont());
    // Its sub-pane starts hidden.
    m_edit->hide();
}

CPageRangeEdit* CUiPageRangeElement::GetEdit() const
{
    return m_edit.data();
}

QSize CUiPageRangeElement::MeasureString(const QString& text) const
{
    const QFont font = GetFont() ? *GetFont() : (GetParentWindow() ? GetParentWindow()->font() : QFont());
    return QFontMetrics(font).size(Qt::TextSingleLine, text);
}

void CUiPageRangeElement::Measure(int* cx, int* cy, int /*withText*/)
{
    const QSize size = MeasureString(kSample);
    *cx = size.width();
    *cy = size.height();
    if (m_edit && GetFont())
        m_edit->setFont(*GetFont());
}

void CUiPageRangeElement::SetRect(const QRect& rect)
{
    CUiEditElement::SetRect(rect);
    if (!m_edit)
        return;
    const int width = MeasureString(kSample).width();
    m_edit->setGeometry(rect.x() + 4, rect.y() + (rect.height() - kEditHeight) / 2, width, kEditHeight);
}

void CUiPageRangeElement::Paint(QPainter& painter)
{
    if (!IsVisible() || !m_edit)
        return;
    const QRect edit = m_edit->geometry();
    // This is the first row below the edit, so the child widget does not cover the line.
    const int bottom = edit.y() + edit.height();
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(edit.x() - 2, bottom, edit.x() + edit.width() + 2, bottom);
    painter.restore();
}

CUiButton* CUiPageRangeElement::SetVisible(int shown)
{
    CUiEditElement::SetVisible(shown);
    if (m_edit)
        m_edit->setVisible(shown != 0);
    return this;
}

QString CUiPageRangeElement::NormaliseRange(const QString& text)
{
    // Only outer dashes go: "--1-3,5-" is cut to "1-3,5" and then becomes "1-3,5,". Text made of
    // dashes alone ends up empty and gets no comma.
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == u'-')
        ++first;
    while (last > first && text.at(last - 1) == u'-')
        --last;
    QString range = text.mid(first, last - first);
    if (!range.isEmpty() && !range.endsWith(u','))
        range += u',';
    return range;
}

QString CUiPageRangeElement::ShownRange(const QString& text)
{
    // Takes off the comma that NormaliseRange adds, so "1-3,5," shows as "1-3,5". The cut falls at
    // the last comma wherever it is: "1-3,5" would show as "1-3".
    const qsizetype comma = text.lastIndexOf(u',');
    return comma > 0 ? text.left(comma) : text;
}

void CUiPageRangeElement::GetRangeText(QString* text) const
{
    if (m_edit)
        *text = NormaliseRange(m_edit->text());
}

void CUiPageRangeElement::SetRangeText(const QString& text)
{
    if (m_edit)
        m_edit->setText(ShownRange(text));
}
