/*
 * Shows a frameless modal question with an icon, a wrapped message and two buttons, and reports
 * the answer as IDOK or IDCANCEL. The constructor loads the texts, then LayOut sizes everything to
 * them and fixes the dialog's size. The close cross is no widget: paintEvent draws it and the
 * mouse handlers test the same rectangle from Close(), sharing the pressed and hot flags. Buttons
 * and cross end the dialog through done(), and DoModal turns the result into one of the two
 * values.
 */
#include "mainframe/RestartDlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "services/LangService.h"
#include "uikit/GdiShapes.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinImageCache.h"

namespace {

const QColor kFace(240, 240, 240);
// Dialog units of the template (font 9) in pixels: the smallest the dialog gets. Longer texts
// (English says more than Chinese) make the message taller and the buttons wider.
const QSize kWindowSize(441, 168);
const QRect kIconPlaceholder(22, 34, 102, 88);
const QRect kMessageArea(144, 36, 243, 36);
const QRect kNowButton(166, 120, 94, 29);
const QRect kLaterButton(273, 120, 102, 29);
// QRect::right() is the last pixel inside the rectangle, hence the extra 1: 273 - 259 - 1 leaves
// 13 pixels between the buttons.
constexpr int kButtonGap = kLaterButton.left() - kNowButton.right() - 1;
constexpr int kButtonPadding = 12;

int Scaled(int length, float scale)
{
    return static_cast<int>(length * scale + 0.5f);
}

// 96 dots per inch count as scale 1, so 120 give 1.25.
float HorizontalScale(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    return screen ? float(screen->logicalDotsPerInchX() / 96.0) : 1.0f;
}

}  // namespace

CRestartDlg::CRestartDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Moves must arrive with no button held, or the cross would not light up under the pointer.
    setMouseTracking(true);
    m_message = new QLabel(LoadLangString("OrvendPDF", 34611), this);
    // Wrapping and font are both set before LayOut, which asks the label how tall its text gets at
    // a given width.
    m_message->setWordWrap(true);
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    m_message->setFont(font);

    m_now = new CSkinButton(LoadLangString("OrvendPDF", 34609), this);
    m_now->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover, CSkinButton::kPrimaryBkDisabled);
    m_now->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                         CSkinButton::kPrimaryTextDisabled);
    m_later = new CSkinButton(LoadLangString("OrvendPDF", 34610), this);
    m_later->SetBkColors(CSkinButton::kSecondaryBkNormal, CSkinButton::kSecondaryBkHover,
                         CSkinButton::kSecondaryBkDisabled);
    m_later->SetTextColors(CSkinButton::kSecondaryText, CSkinButton::kSecondaryText, CSkinButton::kSecondaryText);
    connect(m_now, &QAbstractButton::clicked, this, [this] { done(IDOK); });
    connect(m_later, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });

    m_iconRect = kIconPlaceholder;
    m_icon = LoadPdfIcon(SkinPath(QStringLiteral("SavePromptIcon.pdf")), kIconPlaceholder.width(),
                         kIconPlaceholder.height());
    LayOut();
}

// With short texts the width is 166 + 94 + 13 + 102 + 66 = 441, the template's own; a wider button
// adds its surplus to the dialog and so to the message.
void CRestartDlg::LayOut()
{
    // The buttons keep their right edge's distance from the dialog's, the message its margins.
    const auto buttonWidth = [](const CSkinButton* button, int least) {
        return std::max(least, button->fontMetrics().horizontalAdvance(button->text()) + 2 * kButtonPadding);
    };
    const int nowWidth = buttonWidth(m_now, kNowButton.width());
    const int laterWidth = buttonWidth(m_later, kLaterButton.width());
    const int rightMargin = kWindowSize.width() - kLaterButton.right() - 1;
    const int width = std::max(kWindowSize.width(),
                               kNowButton.left() + nowWidth + kButtonGap + laterWidth + rightMargin);
    const int messageWidth = width - kMessageArea.left() - (kWindowSize.width() - kMessageArea.right() - 1);
    const int messageHeight = std::max(kMessageArea.height(), m_message->heightForWidth(messageWidth));
    m_message->setGeometry(kMessageArea.left(), kMessageArea.top(), messageWidth, messageHeight);
    // The buttons move down only once the message needs more than 72 pixels: 36 + 72 + 12 = 120,
    // the template's row.
    const int buttonsTop = std::max(kNowButton.top(), kMessageArea.top() + messageHeight + 12);
    // Placed from the right edge, the first button still starts at 166, since the width was summed
    // from the same parts.
    const int laterLeft = width - rightMargin - laterWidth;
    m_later->setGeometry(laterLeft, buttonsTop, laterWidth, kLaterButton.height());
    m_now->setGeometry(laterLeft - kButtonGap - nowWidth, buttonsTop, nowWidth, kNowButton.height());
    const int bottomMargin = kWindowSize.height() - kLaterButton.bottom() - 1;
    setFixedSize(width, buttonsTop + kLaterButton.height() + bottomMargin);
}

// Escape ends exec() with 0, QDialog's own reject code, so whatever is not IDOK counts as later.
int CRestartDlg::DoModal()
{
    // Enter restarts now, as the dialog's default button.
    m_now->setFocus();
    const int result = exec();
    return result == IDOK ? IDOK : IDCANCEL;
}

// In a client 441 wide at scale 1 the cross spans 389 to 421 across and 12 to 44 down.
QRect CRestartDlg::CloseRect(const QSize& client, float scale)
{
    const int d = Scaled(32, scale);
    const int right = client.width() - Scaled(20, scale);
    return QRect(right - d, Scaled(12, scale), d, d);
}

QRect CRestartDlg::Close() const
{
    return CloseRect(size(), HorizontalScale(this));
}

void CRestartDlg::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), kFace);
    // A picture smaller than its 102 by 88 place is centred in it; a null one leaves the place
    // blank.
    if (!m_icon.isNull())
        painter.drawImage(m_iconRect.x() + (m_iconRect.width() - m_icon.width()) / 2,
                          m_iconRect.y() + (m_iconRect.height() - m_icon.height()) / 2, m_icon);
    const QRect close = Close();
    GdiShapes::FillRoundRegion(painter, close, 6, 6, m_closeHot ? QColor(255, 98, 98) : kFace);
    const float scale = HorizontalScale(this);
    const int inset = Scaled(8, scale);
    const QRectF cross = QRectF(close.adjusted(inset, inset, -inset, -inset));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_closeHot ? QColor(225, 225, 225) : QColor(88, 88, 88), 2.0));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.bottomLeft(), cross.topRight());
}

void CRestartDlg::mousePressEvent(QMouseEvent* event)
{
    // The press is only remembered: sliding off the cross before the release keeps the dialog
    // open.
    m_closePressed = event->button() == Qt::LeftButton && Close().contains(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

void CRestartDlg::mouseReleaseEvent(QMouseEvent* event)
{
    const bool onClose = Close().contains(event->position().toPoint());
    if (m_closePressed && onClose) {
        m_closePressed = false;
        done(IDCANCEL);
        return;
    }
    m_closePressed = false;
    QDialog::mouseReleaseEvent(event);
}

void CRestartDlg::mouseMoveEvent(QMouseEvent* event)
{
    const bool hot = Close().contains(event->position().toPoint());
    // Repaints only when the pointer crosses the cross's border, and then only that rectangle.
    if (hot != m_closeHot) {
        m_closeHot = hot;
        update(Close());
    }
    QDialog::mouseMoveEvent(event);
}
