/*
 * Wraps a check box's label beside its mark. Measuring and painting share TextRect and the same
 * text flags, so the height reported for a width matches the lines later drawn at it. The style
 * still paints the mark; the label is drawn separately.
 */
#include "uikit/WrapCheckBox.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
}  // namespace

CWrapCheckBox::CWrapCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CWrapCheckBox::MarkRoom() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QRect CWrapCheckBox::TextRect(int width, int height) const
{
    // With a MarkRoom of 20, a width of 120 leaves 100 for the text; a width of 15 still gives 1,
    // not a negative column.
    return QRect(MarkRoom(), 0, std::max(1, width - MarkRoom()), height);
}

QSize CWrapCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QSize text = metrics.size(Qt::TextShowMnemonic, this->text());
    const int mark = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    return QSize(MarkRoom() + text.width() + 2, std::max(mark, text.height()) + 2);
}

QSize CWrapCheckBox::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& word : text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return QSize(MarkRoom() + widest + 2, sizeHint().height());
}

int CWrapCheckBox::heightForWidth(int width) const
{
    // The height of 65536 is just ample room to measure in; the width alone decides where lines
    // break.
    const QRect room = TextRect(width, 1 << 16);
    const int text = QFontMetrics(font()).boundingRect(room, kTextFlags, this->text()).height();
    const int mark = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    return std::max(mark, text) + 2;
}

void CWrapCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the mark (centred on the lines) and the focus; the text is drawn wrapped.
    const QString text = option.text;
    // Cleared once copied, or the style would draw the label too, under the wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);
    painter.drawItemText(TextRect(width(), height()), kTextFlags, option.palette, isEnabled(), text,
                         QPalette::WindowText);
}

bool CWrapCheckBox::hitButton(const QPoint& pos) const
{
    // The whole widget takes clicks, so every wrapped line toggles the box.
    return rect().contains(pos);
}
