#include "security/SecurityQuestionDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "services/LangService.h"
#include "uikit/MaskWnd.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinImageCache.h"
#include "uikit/ButtonRow.h"

namespace {
const QColor kFace(0xF0, 0xF0, 0xF0);
const QSize kQuestionSize(540, 180);
const QRect kIconArea(24, 40, 96, 72);
const QRect kFirstLineArea(150, 28, 360, 40);
const QRect kSecondLineArea(150, 70, 360, 56);
const QRect kConfirmArea(230, 134, 124, 30);
const QRect kCancelArea(370, 134, 124, 30);

struct BoxTexts {
    unsigned firstLine;
    unsigned secondLine;
    unsigned confirm;
    unsigned cancel;
};

BoxTexts TextsOf(CSecurityQuestionDlg::Kind kind)
{
    switch (kind) {
    case CSecurityQuestionDlg::ChangeSecurity: return {64416, 64417, 64418, 64404};
    case CSecurityQuestionDlg::SaveHint: return {64419, 64420, 64421, 64422};
    case CSecurityQuestionDlg::RemoveSecurity: return {0, 64423, 64424, 64404};
    }
    return {};
}
}  // namespace

CSecurityQuestionDlg::CSecurityQuestionDlg(Kind kind, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_kind(kind)
{
    setFixedSize(kQuestionSize);
    setMouseTracking(true);
}

CSecurityQuestionDlg::~CSecurityQuestionDlg()
{
    delete m_mask.data();
}

void CSecurityQuestionDlg::Build()
{
    const BoxTexts texts = TextsOf(m_kind);
    QFont bold(QStringLiteral("Segoe UI"));
    bold.setPixelSize(18);
    bold.setWeight(QFont::Bold);
    QFont normal(QStringLiteral("Segoe UI"));
    normal.setPixelSize(15);

    if (m_kind != ChangeSecurity)
        m_closeRect = QRect(width() - 20 - 32, 12, 32, 32);
    QString first = texts.firstLine ? LangText(texts.firstLine) : QString();
    if (m_kind == SaveHint && !m_message.isEmpty())
        first = m_message;
    m_firstLine = new QLabel(first, this);
    m_firstLine->setWordWrap(true);
    m_firstLine->setFont(bold);
    m_firstLine->setVisible(!first.isEmpty());
    m_secondLine = new QLabel(LangText(texts.secondLine), this);
    m_secondLine->setWordWrap(true);
    m_secondLine->setFont(normal);

    m_confirm = new CSkinButton(LangText(texts.confirm), this);
    m_confirm->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover,
                           CSkinButton::kPrimaryBkDisabled);
    m_confirm->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                             CSkinButton::kPrimaryTextDisabled);
    m_cancel = new CSkinButton(LangText(texts.cancel), this);
    m_cancel->SetBkColors(0xF7F7F7, 0xEAEAEA, 0xEAEAEA);
    m_cancel->SetTextColors(0, 0, 0);
    connect(m_confirm, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    LayOut(first.isEmpty());

    m_icon = LoadPdfIcon(SkinPath(QStringLiteral("SecurityIcon.pdf")), kIconArea.width(), kIconArea.height());
    m_confirm->setFocus();
}

void CSecurityQuestionDlg::LayOut(bool secondLineOnly)
{
    // The text that starts beside the close box ends before it.
    const int topWidth = m_closeRect.isEmpty() ? kFirstLineArea.width() : m_closeRect.left() - 8 - kFirstLineArea.left();
    int top = kFirstLineArea.top();
    if (!secondLineOnly) {
        const int height = std::max(kFirstLineArea.height(), m_firstLine->heightForWidth(topWidth));
        m_firstLine->setGeometry(kFirstLineArea.left(), top, topWidth, height);
        top = std::max(kSecondLineArea.top(), top + height + 2);
    }
    const int secondWidth = secondLineOnly ? topWidth : kSecondLineArea.width();
    const int least = secondLineOnly ? kFirstLineArea.united(kSecondLineArea).height() : kSecondLineArea.height();
    const int secondHeight = std::max(least, m_secondLine->heightForWidth(secondWidth));
    m_secondLine->setGeometry(kSecondLineArea.left(), top, secondWidth, secondHeight);

    // The buttons keep their place under a text of the usual length and their width for a
    // short caption; a longer text or caption moves them down or widens them to the left.
    const int buttonsTop = std::max(kConfirmArea.top(), m_secondLine->geometry().bottom() + 8);
    PlaceButtonRow({m_confirm, m_cancel}, kCancelArea.right() + 1, buttonsTop, kCancelArea.width(), kCancelArea.height(),
                   kCancelArea.left() - kConfirmArea.right() - 1);
    setFixedSize(kQuestionSize.width(),
                 std::max(kQuestionSize.height(),
                          buttonsTop + kConfirmArea.height() + kQuestionSize.height() - kConfirmArea.bottom() - 1));
}

int CSecurityQuestionDlg::DoModal()
{
    QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    if (mainWindow && !m_mask) {
        m_mask = new CMaskWnd();
        m_mask->Create(mainWindow);
    }
    Build();
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    delete m_mask.data();
    return result;
}

void CSecurityQuestionDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter confirms, as the box's default button; Escape cancels.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CSecurityQuestionDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kFace);
    if (!m_icon.isNull())
        painter.drawImage(kIconArea.center() - QPoint(m_icon.width() / 2, m_icon.height() / 2), m_icon);
    if (m_closeRect.isEmpty())
        return;
    const QColor face = m_closeHover ? QColor(0xFF, 0x62, 0x62) : kFace;
    painter.setPen(face);
    painter.setBrush(face);
    painter.drawRoundedRect(m_closeRect, 3, 3);
    painter.setPen(QPen(m_closeHover ? QColor(225, 225, 225) : QColor(88, 88, 88), 2));
    const QRect cross = m_closeRect.adjusted(8, 8, -8, -8);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

void CSecurityQuestionDlg::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = m_closeRect.contains(event->position().toPoint());
    if (over != m_closeHover) {
        m_closeHover = over;
        update(m_closeRect);
    }
    QDialog::mouseMoveEvent(event);
}

void CSecurityQuestionDlg::mousePressEvent(QMouseEvent* event)
{
    m_closePressed = event->button() == Qt::LeftButton && m_closeRect.contains(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

void CSecurityQuestionDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a press and a release both on the button close the box.
    const bool close = m_closePressed && m_closeRect.contains(event->position().toPoint());
    m_closePressed = false;
    if (close)
        reject();
    else
        QDialog::mouseReleaseEvent(event);
}
