#include "security/PasswordPromptDlg.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "services/LangService.h"
#include "uikit/FlatEdit.h"
#include "uikit/MaskWnd.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinImageCache.h"

namespace {
const QColor kFace(0xF0, 0xF0, 0xF0);
constexpr ColorRef kEyeBackground = 0xFAFAFA;
const QSize kWindowSize(560, 190);
const QRect kIconArea(18, 32, 80, 72);
const QRect kMessageArea(128, 30, 330, 44);
const QRect kEditArea(128, 84, 296, 28);
const QRect kEyeArea(428, 86, 24, 24);
const QRect kOkArea(208, 138, 120, 32);
const QRect kCancelArea(338, 138, 120, 32);

// The text of a format with one %s, the argument inserted as it stands (a "%" in it stays).
QString FormatWithString(const QString& format, const QString& argument)
{
    QString text = format;
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}
}  // namespace

CPasswordPromptDlg::CPasswordPromptDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(kWindowSize);
    setMouseTracking(true);
}

CPasswordPromptDlg::~CPasswordPromptDlg()
{
    DestroyWindowParts();
}

void CPasswordPromptDlg::SetTexts(const QString& fileName, const QString& message, const QString& spareText)
{
    m_fileName = fileName;
    m_message = message;
    m_spareText = spareText;
}

QString CPasswordPromptDlg::MessageText(int mode, const QString& fileName, const QString& message)
{
    if (!message.isEmpty())
        return message;
    if (mode == PermissionPassword)
        return LoadLangString("OrvendPDF", 34321);
    return FormatWithString(LoadLangString("OrvendPDF", 34050), fileName);
}

int CPasswordPromptDlg::DoModal()
{
    BuildWindow();
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    DestroyWindowParts();
    return result;
}

void CPasswordPromptDlg::ShowMask()
{
    // The window that owns the prompt is dimmed while it is open.
    QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    if (!m_showMask || m_mask || !mainWindow)
        return;
    m_mask = new CMaskWnd();
    m_mask->Create(mainWindow);
}

void CPasswordPromptDlg::BuildWindow()
{
    DestroyWindowParts();
    ShowMask();

    m_messageLabel = new QLabel(MessageText(m_mode, m_fileName, m_message), this);
    m_messageLabel->setWordWrap(true);
    QFont messageFont(QStringLiteral("Segoe UI"));
    messageFont.setPixelSize(16);
    messageFont.setWeight(QFont::Bold);
    m_messageLabel->setFont(messageFont);
    // A message longer than two lines (a long file name, a long language) pushes the box, the
    // buttons and the window's bottom down rather than losing its first and last lines.
    const int messageHeight = std::max(kMessageArea.height(), m_messageLabel->heightForWidth(kMessageArea.width()));
    m_drop = messageHeight - kMessageArea.height();
    m_messageLabel->setGeometry(QRect(kMessageArea.topLeft(), QSize(kMessageArea.width(), messageHeight)));
    setFixedSize(kWindowSize + QSize(0, m_drop));

    m_edit = new CFlatEdit(this);
    m_edit->setGeometry(Dropped(kEditArea));
    m_edit->SetBorder(1, 0xFFFFFF, 0xFFFFFF);
    m_edit->SetMultiLine(false);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(int(kPasswordCharacter)));
    m_edit->setText(m_password);

    m_okButton = new CSkinButton(LangText(34603), this);
    m_okButton->setGeometry(Dropped(kOkArea));
    m_okButton->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover,
                            CSkinButton::kPrimaryBkDisabled);
    m_okButton->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                              CSkinButton::kPrimaryTextDisabled);
    m_cancelButton = new CSkinButton(LangText(34604), this);
    m_cancelButton->setGeometry(Dropped(kCancelArea));
    m_cancelButton->SetBkColors(0xFAFAFA, 0xFAFAFA, 0xFFFFFF);
    m_cancelButton->SetTextColors(0, 0, 0);
    connect(m_okButton, &QAbstractButton::clicked, this, [this] {
        m_password = m_edit->text();
        accept();
    });
    connect(m_cancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
    // Enter confirms, as the default button of the prompt.
    connect(m_edit, &QLineEdit::returnPressed, m_okButton, &QAbstractButton::click);

    QImage eye[4];
    RenderPdfStateIcons(SkinPath(QStringLiteral("Protection/PasswordShow.pdf")), kEyeArea.width(), kEyeArea.height(),
                        &eye[0], &eye[1], &eye[2], &eye[3]);
    m_eye = CStateIcon();
    m_eye.SetRect(Dropped(kEyeArea));
    m_eye.SetBkColor(kEyeBackground)->SetBitmaps(eye[0], eye[1], eye[2], eye[3]);
    m_iconRect = kIconArea;
    m_securityIcon = LoadPdfIcon(SkinPath(QStringLiteral("SecurityIcon.pdf")), kIconArea.width(), kIconArea.height());

    m_edit->setFocus();
}

QRect CPasswordPromptDlg::Dropped(const QRect& area) const
{
    return area.translated(0, m_drop);
}

void CPasswordPromptDlg::DestroyWindowParts()
{
    delete m_messageLabel;
    delete m_edit;
    delete m_okButton;
    delete m_cancelButton;
    m_messageLabel = nullptr;
    m_edit = nullptr;
    m_okButton = nullptr;
    m_cancelButton = nullptr;
    m_securityIcon = QImage();
    m_eyePressed = false;
    delete m_mask.data();
    m_mask = nullptr;
}

bool CPasswordPromptDlg::IsTextShown() const
{
    return m_edit && m_edit->echoMode() == QLineEdit::Normal;
}

void CPasswordPromptDlg::ToggleEye()
{
    const bool show = m_eye.GetState() <= 1;
    m_eye.SetState(show ? 2 : 0);
    if (m_edit)
        m_edit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    update(m_eye.GetRect().adjusted(-2, -2, 2, 2));
}

void CPasswordPromptDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kFace);
    if (m_edit) {
        // One frame around the password box and the eye beside it.
        painter.setPen(QColor(0xD9, 0xD9, 0xD9));
        painter.setBrush(QColor(0xFA, 0xFA, 0xFA));
        painter.drawRect(Dropped(kEditArea.united(kEyeArea)).adjusted(-3, -3, 2, 2));
    }
    m_eye.Draw(painter);
    if (!m_securityIcon.isNull()) {
        const QPoint at(m_iconRect.center().x() - m_securityIcon.width() / 2,
                        m_iconRect.center().y() - m_securityIcon.height() / 2);
        painter.drawImage(at, m_securityIcon);
    }
}

void CPasswordPromptDlg::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = m_eye.HitTest(event->position().toPoint());
    const int state = m_eye.GetState();
    const int next = over ? (state == 0 ? 1 : state == 2 ? 3 : state) : (state == 1 ? 0 : state == 3 ? 2 : state);
    if (next != state) {
        m_eye.SetState(next);
        update(m_eye.GetRect());
    }
    QDialog::mouseMoveEvent(event);
}

void CPasswordPromptDlg::mousePressEvent(QMouseEvent* event)
{
    m_eyePressed = event->button() == Qt::LeftButton && m_eye.HitTest(event->position().toPoint());
    QDialog::mousePressEvent(event);
}

void CPasswordPromptDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_eyePressed && event->button() == Qt::LeftButton && m_eye.HitTest(event->position().toPoint()))
        ToggleEye();
    m_eyePressed = false;
    QDialog::mouseReleaseEvent(event);
}
