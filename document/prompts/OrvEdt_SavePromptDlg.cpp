#include "document/prompts/OrvEdt_SavePromptDlg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "services/LangService.h"
#include "uikit/GdiShapes.h"
#include "uikit/MaskWnd.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinImageCache.h"
#include "uikit/ButtonRow.h"

namespace {
const QColor kFace(240, 240, 240);
const QColor kCloseHot(255, 98, 98);
const QColor kCrossHot(225, 225, 225);
const QColor kCross(88, 88, 88);
const QSize kWindowSize(520, 200);
const QRect kIconArea(28, 56, 56, 56);
const QRect kQuestionArea(100, 52, 390, 64);

}  // namespace

COrvEdt_SavePromptDlg::COrvEdt_SavePromptDlg(const QString& documentTitle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_title(documentTitle)
{
    setFixedSize(kWindowSize);
    setMouseTracking(true);

    m_question = new QLabel(QuestionText(documentTitle), this);
    m_question->setGeometry(kQuestionArea);
    m_question->setWordWrap(true);
    QFont questionFont(QStringLiteral("Segoe UI"));
    questionFont.setPixelSize(16);
    questionFont.setWeight(QFont::Bold);
    m_question->setFont(questionFont);

    const int top = kWindowSize.height() - 56;
    m_save = MakeButton(LoadLangString("OrvendPDF", 33026), QRect(160, top, 104, 32), true, Save);
    m_dontSave = MakeButton(LoadLangString("OrvendPDF", 34614), QRect(274, top, 104, 32), true, DontSave);
    m_cancel = MakeButton(LoadLangString("OrvendPDF", 34604), QRect(388, top, 104, 32), false, Cancel);
    // From the designed right edge leftwards, each as wide as its caption needs.
    PlaceButtonRow({m_save, m_dontSave, m_cancel}, 492, top, 104, 32, 10);

    m_iconRect = kIconArea;
    m_icon = LoadPdfIcon(SkinPath(QStringLiteral("SavePromptIcon.pdf")), kIconArea.width(), kIconArea.height());
}

COrvEdt_SavePromptDlg::~COrvEdt_SavePromptDlg()
{
    delete m_mask.data();
}

CSkinButton* COrvEdt_SavePromptDlg::MakeButton(const QString& text, const QRect& area, bool primary, int result)
{
    auto* button = new CSkinButton(text, this);
    button->setGeometry(area);
    if (primary) {
        button->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover,
                            CSkinButton::kPrimaryBkDisabled);
        button->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                              CSkinButton::kPrimaryTextDisabled);
    } else {
        button->SetBkColors(CSkinButton::kSecondaryBkNormal, CSkinButton::kSecondaryBkHover,
                            CSkinButton::kSecondaryBkDisabled);
        button->SetTextColors(CSkinButton::kSecondaryText, CSkinButton::kSecondaryText, CSkinButton::kSecondaryText);
    }
    connect(button, &QAbstractButton::clicked, this, [this, result] { done(result); });
    return button;
}

QString COrvEdt_SavePromptDlg::QuestionText(const QString& documentTitle)
{
    QString text = LoadLangString("OrvendPDF", 34134);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, documentTitle);
    return text;
}

QRect COrvEdt_SavePromptDlg::CloseBoxRect(const QSize& clientSize)
{
    return QRect(QPoint(clientSize.width() - 52, 12), QPoint(clientSize.width() - 20 - 1, 12 + 32 - 1));
}

int COrvEdt_SavePromptDlg::DoModal()
{
    return exec();
}

void COrvEdt_SavePromptDlg::showEvent(QShowEvent* event)
{
    // The window that owns the question stays dimmed exactly while it is open.
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!m_mask && owner) {
        m_mask = new CMaskWnd();
        m_mask->Create(owner);
    }
    QDialog::showEvent(event);
}

void COrvEdt_SavePromptDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kFace);
    if (!m_icon.isNull())
        painter.drawImage(
            QPoint(m_iconRect.center().x() - m_icon.width() / 2, m_iconRect.center().y() - m_icon.height() / 2),
            m_icon);
    const QRect box = CloseBoxRect(size());
    GdiShapes::FillRoundRegion(painter, box, 6, 6, m_closeHover ? kCloseHot : kFace);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cross = QRectF(box.adjusted(8, 8, -8 + 1, -8 + 1));
    painter.setPen(QPen(m_closeHover ? kCrossHot : kCross, 2));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.bottomLeft(), cross.topRight());
}

void COrvEdt_SavePromptDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    setMask(
        QRegion(GdiShapes::RoundRectPath(QRect(0, 0, width() + 1, height() + 1), 5, 5).toFillPolygon().toPolygon()));
}

void COrvEdt_SavePromptDlg::mousePressEvent(QMouseEvent* event)
{
    m_closePressed = event->button() == Qt::LeftButton && CloseBoxRect(size()).contains(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

void COrvEdt_SavePromptDlg::mouseMoveEvent(QMouseEvent* event)
{
    const bool hover = CloseBoxRect(size()).contains(event->position().toPoint());
    if (hover != m_closeHover) {
        m_closeHover = hover;
        update(CloseBoxRect(size()));
    }
    QDialog::mouseMoveEvent(event);
}

void COrvEdt_SavePromptDlg::mouseReleaseEvent(QMouseEvent* event)
{
    const bool pressedHere = m_closePressed;
    m_closePressed = false;
    if (pressedHere && event->button() == Qt::LeftButton &&
        CloseBoxRect(size()).contains(event->position().toPoint())) {
        done(Cancel);
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
