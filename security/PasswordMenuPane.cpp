#include "security/PasswordMenuPane.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "services/LangService.h"
#include "uikit/CardStatic.h"

namespace {
const QSize kMenuSize(340, 280);
constexpr int kChoices[3] = {CPasswordMenuPane::OpenPassword, CPasswordMenuPane::Permissions,
                             CPasswordMenuPane::SecurityProperties};
// Title and second line of each card.
constexpr unsigned kCardTexts[3][2] = {{34310, 34311}, {34312, 34313}, {34314, 34315}};
const QRect kMenuCardAreas[3] = {QRect(18, 58, 304, 54), QRect(18, 124, 304, 54), QRect(18, 204, 304, 54)};
const QRect kTitleArea(18, 14, 280, 28);
}  // namespace

CPasswordMenuPane::CPasswordMenuPane(QWidget* keyTarget)
    : QDialog(keyTarget, Qt::Popup | Qt::FramelessWindowHint), m_keyTarget(keyTarget)
{
    auto* title = new QLabel(LangText(64415), this);
    QFont titleFont(QStringLiteral("Segoe UI"));
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    // A title longer than its line wraps over the cards' width; the cards and the pane move down.
    title->setWordWrap(true);
    const int titleWidth = kMenuCardAreas[0].width();
    const int titleHeight = std::max(kTitleArea.height(), title->heightForWidth(titleWidth));
    title->setGeometry(kTitleArea.x(), kTitleArea.y(), titleWidth, titleHeight);
    int below = titleHeight - kTitleArea.height();
    QFont cardFont(QStringLiteral("Segoe UI"));
    cardFont.setPixelSize(16);
    cardFont.setWeight(QFont::Bold);
    for (int i = 0; i < 3; ++i) {
        m_cards[i] = new CCardStatic(this);
        m_cards[i]->SetGroundColor(0xF0F0F0);
        m_cards[i]->SetFaceColors(0xFFFFFF, 0xF0F0F0, 0xD9D9D9);
        m_cards[i]->SetTitleFont(&cardFont);
        m_cards[i]->SetTitle(LangText(kCardTexts[i][0]));
        m_cards[i]->SetSecondLine(LangText(kCardTexts[i][1]));
        m_cards[i]->setCursor(Qt::PointingHandCursor);
        m_cards[i]->installEventFilter(this);
        // A second line longer than the card wraps, a taller script needs taller lines: the
        // card grows and the ones below move down.
        const int height = m_cards[i]->HeightFor(kMenuCardAreas[i].width(), kMenuCardAreas[i].height());
        m_cards[i]->setGeometry(
            kMenuCardAreas[i].translated(0, below).adjusted(0, 0, 0, height - kMenuCardAreas[i].height()));
        below += height - kMenuCardAreas[i].height();
    }
    setFixedSize(kMenuSize + QSize(0, below));
}

CCardStatic* CPasswordMenuPane::Card(int choice) const
{
    for (int i = 0; i < 3; ++i)
        if (kChoices[i] == choice)
            return m_cards[i];
    return nullptr;
}

int CPasswordMenuPane::DoModal()
{
    move(m_anchor.x() - width() / 2, m_anchor.y());
    const int result = exec();
    return result == QDialog::Rejected ? IDCANCEL : result;
}

bool CPasswordMenuPane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 3; ++i) {
            if (watched == m_cards[i] &&
                m_cards[i]->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                done(kChoices[i]);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CPasswordMenuPane::keyPressEvent(QKeyEvent* event)
{
    // Keys belong to the view, Escape included: only a click outside closes the pane.
    if (m_keyTarget && event->key() != Qt::Key_Alt) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(m_keyTarget, &copy);
    }
    event->accept();
}

void CPasswordMenuPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    painter.setPen(QColor(0xE3, 0xE3, 0xE3));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The lines under the title and between the password cards and the properties card.
    // Both follow the cards, which move down under a wrapped title or second line.
    const int underTitle = m_cards[0]->y() - (kMenuCardAreas[0].top() - 48);
    const int beforeProperties = m_cards[2]->y() - (kMenuCardAreas[2].top() - 192);
    painter.drawLine(18, underTitle, width() - 18, underTitle);
    painter.drawLine(18, beforeProperties, width() - 18, beforeProperties);
}
