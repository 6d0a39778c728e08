#include "pages/PageRangeDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

#include "pages/PageOrganiseText.h"
#include "services/LangService.h"
#include "uikit/DrawingHelpers.h"
#include "uikit/WindowTranslucency.h"

namespace {

QToolButton* MakeStepButton(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

CPagerangeDlg::CPagerangeDlg(QWidget* parent) : QDialog(parent, Qt::Popup)
{
    // The shadow lets the dialog beneath show through where the desktop composes windows.
    if (CanShowTranslucentWindows())
        setAttribute(Qt::WA_TranslucentBackground);
    auto* grid = new QGridLayout(this);
    constexpr int kInside = kShadow + 8;
    grid->setContentsMargins(kInside, kInside, kInside, kInside);
    m_rangeBox = new QComboBox(this);
    m_rangeBox->addItem(LangText(PageText::kAllPagesItem), PageText::kAllPagesItem);
    m_rangeBox->addItem(LangText(PageText::kCustomItem), PageText::kCustomItem);
    m_startEdit = new QLineEdit(this);
    m_endEdit = new QLineEdit(this);
    for (QLineEdit* edit : {m_startEdit, m_endEdit}) {
        edit->setValidator(new QIntValidator(edit));
        edit->setMaximumWidth(60);
    }
    for (int end = 0; end < 2; ++end) {
        m_steps[end][0] = MakeStepButton(Qt::UpArrow, this);
        m_steps[end][1] = MakeStepButton(Qt::DownArrow, this);
        connect(m_steps[end][0], &QToolButton::clicked, this, [this, end] { Step(end == 1, +1); });
        connect(m_steps[end][1], &QToolButton::clicked, this, [this, end] { Step(end == 1, -1); });
    }
    m_filterBox = new QComboBox(this);
    for (unsigned text : {34055u, 34056u, 34057u})
        m_filterBox->addItem(LangText(text), text);
    grid->addWidget(new QLabel(LangText(PageText::kPageRangeLabel), this), 0, 0);
    grid->addWidget(m_rangeBox, 0, 1, 1, 6);
    grid->addWidget(m_startEdit, 1, 1);
    grid->addWidget(m_steps[0][0], 1, 2);
    grid->addWidget(m_steps[0][1], 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("-"), this), 1, 4);
    grid->addWidget(m_endEdit, 1, 5);
    grid->addWidget(m_steps[1][0], 1, 6);
    grid->addWidget(m_steps[1][1], 1, 7);
    grid->addWidget(new QLabel(LangText(PageText::kOddEvenLabel), this), 2, 0);
    grid->addWidget(m_filterBox, 2, 1, 1, 6);
    connect(m_rangeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating)
            return;
        m_bAllPages = index == 0 ? 1 : 0;
        EnableRangeControls(m_bAllPages);
    });
    connect(m_filterBox, &QComboBox::currentIndexChanged, this, &CPagerangeDlg::OnFilterChanged);
    connect(m_startEdit, &QLineEdit::textEdited, this, &CPagerangeDlg::OnStartEdited);
}

void CPagerangeDlg::SetPageCount(int count)
{
    if (count == m_nPageCount)
        return;
    m_nPageCount = std::max(0, count);
    m_startEdit->setText(QStringLiteral("1"));
    m_endEdit->setText(QString::number(m_nPageCount));
}

void CPagerangeDlg::SetRange(int start, int end, int odd, int even)
{
    if (start + 1 > m_nPageCount)
        start = 0;
    if (end + 1 > m_nPageCount)
        end = m_nPageCount - 1;
    if (odd && even)
        m_nFilter = kAllOfRange;
    else if (even)
        m_nFilter = kEvenOnly;
    else if (odd)
        m_nFilter = kOddOnly;
    const bool wholeDocument = start <= 0 && (end < 0 || end >= m_nPageCount - 1);
    if ((start < 0 && end < 0) || wholeDocument) {
        m_bAllPages = 1;
        m_nStart = 1;
        m_nEnd = m_nPageCount;
    } else {
        m_bAllPages = 0;
        m_nStart = start < 0 ? 1 : start + 1;
        m_nEnd = end < 0 ? m_nPageCount : end + 1;
    }
    m_savedAllPages = m_bAllPages;
    m_savedStart = m_nStart;
    m_savedEnd = m_nEnd;
    m_savedFilter = m_nFilter;
    UpdateControls();
}

PageRange CPagerangeDlg::Result() const
{
    PageRange range;
    if (!m_bAllPages) {
        range.start = m_nStart - 1;
        range.end = m_nEnd - 1;
    }
    range.odd = m_nFilter != kEvenOnly ? 1 : 0;
    range.even = m_nFilter != kOddOnly ? 1 : 0;
    return range;
}

int CPagerangeDlg::EditValue(const QLineEdit* edit, int fallback) const
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool CPagerangeDlg::IsFilterValid() const
{
    if (m_nFilter == kAllOfRange)
        return true;
    if (m_rangeBox->currentIndex() == 0)
        return m_nPageCount >= 2 || m_nFilter == kOddOnly;
    const int first = EditValue(m_startEdit, m_nStart);
    const int last = EditValue(m_endEdit, m_nEnd);
    if (last - first >= 1)
        return true;
    return (m_nFilter == kEvenOnly && last % 2 == 0) || (m_nFilter == kOddOnly && last % 2 != 0);
}

void CPagerangeDlg::UpdateControls()
{
    m_updating = true;
    if (m_nStart > 0 && m_nEnd > 0 && m_nEnd >= m_nStart) {
        m_startEdit->setText(QString::number(m_nStart));
        m_endEdit->setText(QString::number(m_nEnd));
    }
    m_filterBox->setCurrentIndex(m_nFilter);
    m_updating = false;
    OnFilterChanged(m_nFilter);
    EnableRangeControls(m_bAllPages);
}

void CPagerangeDlg::EnableRangeControls(bool allPages)
{
    m_updating = true;
    m_rangeBox->setCurrentIndex(allPages ? 0 : 1);
    m_updating = false;
    for (QWidget* control : {static_cast<QWidget*>(m_startEdit), static_cast<QWidget*>(m_endEdit)})
        control->setEnabled(!allPages);
    for (auto& pair : m_steps)
        for (QToolButton* button : pair)
            button->setEnabled(!allPages);
}

void CPagerangeDlg::Step(bool end, int delta)
{
    QLineEdit* edit = end ? m_endEdit : m_startEdit;
    int& stored = end ? m_nEnd : m_nStart;
    const int first = EditValue(m_startEdit, m_nStart);
    const int last = EditValue(m_endEdit, m_nEnd);
    const int value = end ? std::clamp(last + delta, first, std::max(first, m_nPageCount))
                          : std::clamp(first + delta, 1, std::max(1, last));
    if (value == stored)
        return;
    edit->setText(QString::number(value));
    if (IsFilterValid())
        stored = value;
    else
        edit->setText(QString::number(stored));
}

void CPagerangeDlg::OnStartEdited()
{
    if (m_rangeBox->currentIndex() != 1 || m_startEdit->text().trimmed().isEmpty())
        return;
    const int last = EditValue(m_endEdit, m_nEnd);
    const int value = std::clamp(EditValue(m_startEdit, m_nStart), 1, std::max(1, last));
    if (QString::number(value) != m_startEdit->text().trimmed())
        m_startEdit->setText(QString::number(value));
    m_nStart = value;
}

void CPagerangeDlg::OnFilterChanged(int index)
{
    if (m_updating || index < 0)
        return;
    m_nFilter = index;
    if (!IsFilterValid()) {
        m_nFilter = kAllOfRange;
        m_updating = true;
        m_filterBox->setCurrentIndex(kAllOfRange);
        m_updating = false;
    }
}

void CPagerangeDlg::accept()
{
    m_bAllPages = m_rangeBox->currentIndex() == 0 ? 1 : 0;
    // Typed numbers are brought back inside the document: 1 ≤ first ≤ last ≤ page count.
    const int count = std::max(1, m_nPageCount);
    const int first = std::clamp(EditValue(m_startEdit, m_nStart), 1, count);
    const int last = std::clamp(EditValue(m_endEdit, m_nEnd), first, count);
    m_startEdit->setText(QString::number(first));
    m_endEdit->setText(QString::number(last));
    if (!IsFilterValid()) {
        m_nFilter = kAllOfRange;
        m_updating = true;
        m_filterBox->setCurrentIndex(kAllOfRange);
        m_updating = false;
        return;
    }
    m_nStart = first;
    m_nEnd = last;
    QDialog::accept();
}

void CPagerangeDlg::reject()
{
    m_bAllPages = m_savedAllPages;
    m_nStart = m_savedStart;
    m_nEnd = m_savedEnd;
    m_nFilter = m_savedFilter;
    QDialog::reject();
}

void CPagerangeDlg::mousePressEvent(QMouseEvent* event)
{
    // A popup sees the press that closes it: outside, the left button accepts and the right one
    // cancels.
    if (!rect().contains(event->position().toPoint())) {
        if (event->button() == Qt::RightButton)
            reject();
        else
            accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CPagerangeDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Place();
}

void CPagerangeDlg::Place()
{
    if (m_rcAnchor.isNull())
        return;
    adjustSize();
    QPoint topLeft = m_rcAnchor.bottomLeft() + QPoint(0, 1);
    const QScreen* screen = QGuiApplication::screenAt(m_rcAnchor.center());
    const QRect desktop = screen ? screen->availableGeometry() : QRect();
    if (!desktop.isEmpty() && topLeft.y() + height() > desktop.bottom())
        topLeft = QPoint(m_rcAnchor.left(), m_rcAnchor.top() - 2 - height());
    // Within the dialog that opened it: a button near the dialog's right edge would otherwise let
    // the popup hang over its edge.
    if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect bounds = owner->geometry();
        topLeft.setX(std::max(bounds.left(), std::min(topLeft.x(), bounds.right() + 1 - width())));
    }
    move(topLeft);
}

void CPagerangeDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect c = rect();
    const QColor ground = ColorFromColorRef(0xF0F0F0);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(c, testAttribute(Qt::WA_TranslucentBackground) ? QColor(Qt::transparent) : ground);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const EdgeRect outer{c.left(), c.top(), c.left() + c.width(), c.top() + c.height()};
    const EdgeRect inner{outer.left + kShadow, outer.top + kShadow, outer.right - kShadow, outer.bottom - kShadow};
    DrawDropShadow(painter, outer, inner);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(c.adjusted(4, 4, -4, -4)).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.fillPath(panel, ground);
    painter.setPen(QPen(ColorFromColorRef(kOutline), 1));
    painter.drawPath(panel);
}
