#include "uikit/ProgressPopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include "uikit/GdiShapes.h"
#include "uikit/GradientProgressBar.h"
#include "uikit/ProgressText.h"
#include "uikit/SkinImageCache.h"
#include "uikit/UiButton.h"
#include "uikit/UiCommandEvent.h"

namespace {
constexpr int kEdge = 2;  // the system edge size, both ways
constexpr int kMargin = 2;
constexpr int kTextLeft = 12;
constexpr int kTextTop = 8;
constexpr int kExtraHeight = 10;
constexpr int kCornerEllipse = 8;
constexpr int kOffsetRight = 40;
constexpr int kOffsetBottom = 45;
constexpr int kMaxText = 511;
const char* const kCancelIcon = "ProgressCtrl/CancelBtn.pdf";
const char* const kCancelText = " Cancel ";
}  // namespace

CProgressPopup::CProgressPopup(QWidget* owner, const QString& title, bool smooth, bool anchorIsOwner, bool showCancel)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      m_owner(owner ? owner : GetCommandMainWindow()),
      m_savedFocus(QApplication::focusWidget()),
      m_title(title),
      m_anchorIsOwner(anchorIsOwner),
      m_showCancel(showCancel)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::BusyCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (m_owner && m_owner->layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    QFont popupFont = QApplication::font();
    popupFont.setWeight(QFont::Normal);
    setFont(popupFont);
    setWindowTitle(title);
    CreateParts(smooth);
    ApplyLayout();
    PlaceAtAnchor();
    KeepAboveOwner();
    ShowPopup();
}

void CProgressPopup::KeepAboveOwner()
{
    // The popup is no child of its owner (so the owner's state never spreads to it), but the
    // window system keeps it stacked above the owner's window.
    if (!m_owner)
        return;
    QWidget* ownerWindow = m_owner->window();
    if (!ownerWindow->windowHandle())
        return;
    winId();
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(ownerWindow->windowHandle());
}

CProgressPopup::~CProgressPopup()
{
    qApp->removeEventFilter(this);
    hide();
    if (m_savedFocus) {
        m_savedFocus->activateWindow();
        m_savedFocus->setFocus(Qt::OtherFocusReason);
    }
}

void CProgressPopup::CreateParts(bool smooth)
{
    Q_UNUSED(smooth);  // the bar is always drawn as one continuous gradient
    m_text = new CProgressText(this);
    m_text->setFont(font());
    m_bar = new CGradientProgressBar(this);
    m_bar->ShowPercentage(true);
    m_cancelElement = std::make_unique<CUiButton>();
    m_cancelElement->Init(QString(), QString(), QRect(), this, this, SkinPath(QString::fromLatin1(kCancelIcon)),
                          kCancelCommand);
    m_cancelElement->SetShowText(0);
    if (!m_showCancel)
        m_cancelElement->SetVisible(0);
}

int CProgressPopup::Percent(int lower, int upper, int position)
{
    if (lower >= upper)
        return 0;
    return int(double(position - lower) * 100.0 / double(upper - lower) + 0.5);
}

CProgressPopup::Layout CProgressPopup::ComputeLayout(int lineHeight, const QSize& cancelExtent, const QSize& element)
{
    Layout layout;
    layout.text = QRect(kTextLeft, kTextTop, kTextWidth, lineHeight);
    const int textRight = kTextLeft + kTextWidth;
    const int textBottom = kTextTop + lineHeight;
    const int reservedWidth = cancelExtent.width() + 4 * kEdge;
    const int elementLeft = textRight - reservedWidth;
    const int elementTop = textBottom + kMargin;
    const int elementHeight = element.height();

    const int half = elementHeight / 2;
    const int barTop = elementTop + half - half / 2;
    const int barHeight = half - kEdge;
    layout.bar = QRect(kTextLeft, barTop, elementLeft - kMargin - kTextLeft, barHeight);
    // The element is centred on the bar: its top moves up, its bottom stays.
    const int raise = (elementHeight - barHeight) / 2;
    layout.element = QRect(elementLeft, elementTop - raise, element.width() + kMargin, elementHeight + raise);
    // The text starts kTextLeft in: the window ends a margin after it, so a long text is not cut
    // by the window's edge.
    layout.client = QSize(kTextLeft + kTextWidth + kMargin, lineHeight + elementHeight + 3 * kMargin);
    return layout;
}

void CProgressPopup::ApplyLayout()
{
    const QFontMetrics metrics(font());
    int cx = 0, cy = 0;
    m_cancelElement->Measure(&cx, &cy, 0);
    const QSize extent = metrics.size(Qt::TextSingleLine, QString::fromLatin1(kCancelText) + QStringLiteral("  "));
    const Layout layout = ComputeLayout(metrics.height(), extent + QSize(0, 3 * kEdge), QSize(cx, cy));
    const QSize windowSize = layout.client + QSize(0, kExtraHeight);
    setFixedSize(windowSize);
    setMask(QRegion(GdiShapes::RoundRectPath(QRect(QPoint(0, 0), windowSize), kCornerEllipse, kCornerEllipse)
                        .toFillPolygon()
                        .toPolygon()));
    m_bar->setGeometry(layout.bar);
    m_cancelElement->SetRect(layout.element);
    m_text->setGeometry(layout.text);
}

QWidget* CProgressPopup::Anchor() const
{
    if (!m_owner)
        return nullptr;
    if (m_anchorIsOwner || !m_owner->parentWidget())
        return m_owner;
    return m_owner->parentWidget();
}

void CProgressPopup::PlaceAtAnchor()
{
    QRect anchorRect;
    if (QWidget* anchor = Anchor()) {
        anchorRect =
            anchor->isWindow() ? anchor->frameGeometry() : QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        anchorRect = screen->availableGeometry();
    }
    const int right = anchorRect.left() + anchorRect.width();
    const int bottom = anchorRect.top() + anchorRect.height();
    move(right - width() - kOffsetRight, bottom - height() - kOffsetBottom);
}

void CProgressPopup::ShowPopup()
{
    if (isVisible())
        return;
    show();
    update();
}

void CProgressPopup::SetText(const QString& text)
{
    m_text->setText(text.left(kMaxText));
}

QString CProgressPopup::Text() const
{
    return m_text->text();
}

int CProgressPopup::SetRange(int lower, int upper, int step)
{
    m_bar->SetRange32(lower, upper);
    const int previous = m_bar->SetStep(step);
    m_lower = lower;
    m_upper = upper;
    m_step = step;
    return previous;
}

bool CProgressPopup::BeginModal(const QString& title, bool smooth)
{
    Q_UNUSED(title);
    Q_UNUSED(smooth);
    // Modality only takes effect when the window is shown anew.
    const bool wasVisible = isVisible();
    hide();
    setWindowModality(Qt::ApplicationModal);
    if (wasVisible)
        show();
    m_modal = true;
    return true;
}

int CProgressPopup::SetPos(int position)
{
    ShowPopup();
    m_position = position;
    const int percent = Percent(m_lower, m_upper, position);
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(m_title).arg(percent));
        m_bar->SetPos(position);
    }
    return 0;
}

int CProgressPopup::GetPos() const
{
    return m_bar->GetPos();
}

void CProgressPopup::Hide()
{
    if (isVisible())
        hide();
}

void CProgressPopup::PumpMessages(bool cancelOnEscape)
{
    if (m_cancelled)
        return;
    if (m_modal && !hasFocus() && isVisible()) {
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
    m_escapeCancels = cancelOnEscape;
    qApp->installEventFilter(this);
    // Handles what is waiting now and returns; a quit request is left to the main loop, which
    // still ends once the operation has returned to it.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    m_escapeCancels = false;
}

bool CProgressPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (m_escapeCancels && !m_cancelled && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CProgressPopup::Cancel()
{
    m_cancelled = true;
    Hide();
    if (m_owner) {
        m_owner->window()->raise();
        m_owner->window()->activateWindow();
    }
    Q_EMIT userCancelled();
}

bool CProgressPopup::event(QEvent* event)
{
    if (event->type() == CUiCommandEvent::EventType()) {
        if (static_cast<CUiCommandEvent*>(event)->CommandId() == kCancelCommand && !m_cancelled)
            Cancel();
        return true;
    }
    return QWidget::event(event);
}

void CProgressPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_showCancel)
        m_cancelElement->Paint(painter);
}

void CProgressPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_cancelElement->Contains(event->position().toPoint()))
        m_cancelElement->OnLButtonDown(0);
    QWidget::mousePressEvent(event);
}

void CProgressPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_cancelElement->Contains(event->position().toPoint()))
        m_cancelElement->OnLButtonUp(0);
    QWidget::mouseReleaseEvent(event);
}

void CProgressPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (m_cancelElement->Contains(event->position().toPoint()))
        m_cancelElement->OnMouseEnter();
    else
        m_cancelElement->OnMouseLeave();
    QWidget::mouseMoveEvent(event);
}

void CProgressPopup::leaveEvent(QEvent* event)
{
    m_cancelElement->OnMouseLeave();
    QWidget::leaveEvent(event);
}
