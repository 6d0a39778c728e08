#include "security/PasswordPanel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "engine/IPD_Creator.h"
#include "services/LangService.h"
#include "uikit/DropDownBox.h"
#include "uikit/FlatEdit.h"
#include "uikit/ImageButton.h"
#include "uikit/PdfIcon.h"
#include "uikit/PopupListItem.h"
#include "uikit/SkinImageCache.h"

namespace {
constexpr int kWidth = 420;
constexpr int kLeft = 9;
constexpr int kFieldWidth = 380;
constexpr int kEditWidth = 346;
constexpr int kEyeSize = 24;
constexpr int kRowHeight = 26;
constexpr int kToggleHeight = 20;
constexpr char16_t kPasswordCharacter = 0x26AB;
// Reserved bits ISO 32000 wants set, no permission.
constexpr unsigned kBaseWord = 0xFFFFF0C0u;

// The cipher list: text, PD_Cipher.
const QList<QPair<unsigned, int>> kCiphers = {
    {34317, PD_CIPHER_RC4}, {34318, PD_CIPHER_AES}, {34319, PD_CIPHER_AES_256}};
// Printing: text, the P bits it allows.
const QList<QPair<unsigned, int>> kPrintChoices = {{34035, 0}, {34036, 0x004}, {34037, 0x804}};
// Changes: text, the P bits it allows.
const QList<QPair<unsigned, int>> kChangeChoices = {
    {34035, 0}, {34038, 0x400}, {34039, 0x100}, {34040, 0x120}, {34041, 0x120}};

// A password edit as wide as the panel's fields less the eye beside it.
CFlatEdit* MakePasswordEdit(QWidget* parent, int y, int fieldWidth)
{
    auto* edit = new CFlatEdit(parent);
    edit->setGeometry(kLeft, y, fieldWidth - (kFieldWidth - kEditWidth), kRowHeight);
    edit->SetBorder(1, 0xFFFFFF, 0xFFFFFF);
    edit->SetMultiLine(false);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(int(kPasswordCharacter)));
    return edit;
}

// The rows' width: wide enough for the longest entry of the lists, which never wrap.
int FieldWidthFor(const QFont& font, bool permission)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const auto* entries : {&kCiphers, &kPrintChoices, &kChangeChoices}) {
        if (!permission && entries != &kCiphers)
            continue;
        for (const auto& entry : *entries)
            widest = std::max(widest, metrics.horizontalAdvance(LangText(entry.first)));
    }
    // The box writes its text from 4 px in up to its arrow's area (24 px, 8 px from its right
    // edge).
    return std::max(kFieldWidth, widest + 4 + 24 + 8 + 2);
}
}  // namespace

CPasswordPanel::CPasswordPanel(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    const bool permission = kind == PermissionPanel;
    m_fieldWidth = FieldWidthFor(font(), permission);
    // The rows follow one another at the heights their texts need (wrapped labels and boxes, a
    // taller script).
    int y = 6;
    AddLabel(permission ? 64409 : 64405, &y);
    const int eyeTops[2] = {y, 0};
    m_password = MakePasswordEdit(this, y, m_fieldWidth);
    y += kRowHeight + 8;
    AddLabel(permission ? 64410 : 64406, &y);
    const int confirmTop = y;
    m_confirm = MakePasswordEdit(this, y, m_fieldWidth);
    m_toggleTop = y + kRowHeight + 10;
    m_collapsedHeight = m_toggleTop + kToggleHeight + 4;
    y = m_collapsedHeight + 6;
    if (permission) {
        AddLabel(64411, &y);
        m_print = AddList(&y, kPrintChoices);
        AddLabel(64412, &y);
        m_change = AddList(&y, kChangeChoices);
        m_copy = AddBox(64413, &y, 4);
        m_screenReader = AddBox(64414, &y, 8);
    }
    AddLabel(64407, &y);
    m_algorithm = AddList(&y, kCiphers);
    m_metadata = AddBox(64408, &y, 10);
    connect(m_algorithm, &CDropDownBox::selectionChanged, this, [this](int) { FollowCipher(); });
    m_fullHeight = y;
    resize(m_fieldWidth + (kWidth - kFieldWidth), m_fullHeight);
    QImage eye[4];
    RenderPdfStateIcons(SkinPath(QStringLiteral("Protection/PasswordShow.pdf")), kEyeSize, kEyeSize, &eye[0], &eye[1],
                        &eye[2], &eye[3]);
    for (int box = 0; box < 2; ++box) {
        const int top = box == 0 ? eyeTops[0] : confirmTop;
        m_eyes[box].SetRect(QRect(m_password->geometry().right() + 1 + 6, top + (kRowHeight - kEyeSize) / 2, kEyeSize, kEyeSize));
        m_eyes[box].SetBkColor(0xFAFAFA)->SetBitmaps(eye[0], eye[1], eye[2], eye[3]);
    }
    setMouseTracking(true);
    SetFolded(true);
}

void CPasswordPanel::ToggleEye(int box)
{
    // States 2 and 3 show the text; 0 and 1 hide it.
    const bool show = m_eyes[box].GetState() <= 1;
    m_eyes[box].SetState(show ? 2 : 0);
    CFlatEdit* edit = box == 0 ? m_password : m_confirm;
    edit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    update(m_eyes[box].GetRect().adjusted(-2, -2, 2, 2));
}

void CPasswordPanel::mouseMoveEvent(QMouseEvent* event)
{
    for (CStateIcon& eye : m_eyes) {
        const bool over = eye.HitTest(event->position().toPoint());
        const int state = eye.GetState();
        const int next = over ? (state == 0 ? 1 : state == 2 ? 3 : state) : (state == 1 ? 0 : state == 3 ? 2 : state);
        if (next != state) {
            eye.SetState(next);
            update(eye.GetRect());
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CPasswordPanel::mousePressEvent(QMouseEvent* event)
{
    m_pressedEye = -1;
    for (int box = 0; box < 2; ++box)
        if (event->button() == Qt::LeftButton && m_eyes[box].HitTest(event->position().toPoint()))
            m_pressedEye = box;
    QWidget::mousePressEvent(event);
}

QLabel* CPasswordPanel::AddLabel(unsigned textId, int* y)
{
    auto* label = new QLabel(LangText(textId), this);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #808080"));
    const int height = std::max(18, label->heightForWidth(m_fieldWidth));
    label->setGeometry(kLeft, *y, m_fieldWidth, height);
    *y += height + 2;
    return label;
}

CDropDownBox* CPasswordPanel::AddList(int* y, const QList<QPair<unsigned, int>>& entries)
{
    auto* list = new CDropDownBox(this);
    const int height = std::max(kRowHeight, QFontMetrics(font()).height() + 2);
    list->setGeometry(kLeft, *y, m_fieldWidth, height);
    for (const auto& [textId, value] : entries)
        list->AddItem(LangText(textId))->SetData(value);
    list->SetCurSel(0);
    *y += height + 8;
    return list;
}

CImageButton* CPasswordPanel::AddBox(unsigned textId, int* y, int gap)
{
    auto* box = new CImageButton(this);
    box->setText(LangText(textId));
    const int height = std::max(20, CRadioButton::TextHeightFor(box->text(), font(), m_fieldWidth));
    box->setGeometry(kLeft, *y, m_fieldWidth, height);
    box->SetBkColor(0xFAFAFA);
    *y += height + gap;
    return box;
}

int CPasswordPanel::AlgorithmPosition(int cipher, int keyBytes)
{
    switch (cipher) {
    case PD_CIPHER_RC4: return 0;
    case PD_CIPHER_AES: return keyBytes >= 32 ? 2 : 1;
    case PD_CIPHER_AES_256: return 2;
    default: return 2;
    }
}

void CPasswordPanel::ChoicesOf(int permissions, int* print, int* change, bool* copy, bool* screenReader)
{
    const unsigned p = unsigned(permissions);
    const auto has = [p](unsigned bits) { return (p & bits) == bits; };
    *print = has(0x800) ? 2 : has(0x004) ? 1 : 0;
    if (has(0x400 | 0x020 | 0x100) && !has(0x008))
        *change = 4;
    else if (has(0x400))
        *change = 1;
    else if (has(0x020 | 0x100))
        *change = 3;
    else if (has(0x100))
        *change = 2;
    else
        *change = 0;
    *copy = has(0x010 | 0x200);
    *screenReader = has(0x200);
}

int CPasswordPanel::PermissionsOf(int print, int change, bool copy, bool screenReader)
{
    unsigned word = kBaseWord;
    if (print >= 0 && print < kPrintChoices.size())
        word |= unsigned(kPrintChoices[print].second);
    if (change >= 0 && change < kChangeChoices.size())
        word |= unsigned(kChangeChoices[change].second);
    // "No page extraction" allows everything else of the changes, assembling included.
    if (change == 4)
        word |= 0x400;
    if (copy)
        word |= 0x210;
    if (screenReader)
        word |= 0x200;
    return int(word);
}

void CPasswordPanel::SetValues(const QString& password, int algorithmPosition, int permissions,
                               bool metadataNotEncrypted)
{
    m_password->setText(password);
    m_confirm->setText(password);
    m_algorithm->SetCurSel(algorithmPosition >= 0 && algorithmPosition <= 2 ? algorithmPosition : -1);
    m_metadataWish = metadataNotEncrypted;
    m_metadata->SetCheck(metadataNotEncrypted ? 1 : 0);
    m_metadata->setEnabled(true);
    FollowCipher();
    if (m_kind != PermissionPanel)
        return;
    int print = 0;
    int change = 0;
    bool copy = false;
    bool screenReader = false;
    ChoicesOf(permissions, &print, &change, &copy, &screenReader);
    m_print->SetCurSel(print);
    m_change->SetCurSel(change);
    m_copy->SetCheck(copy ? 1 : 0);
    m_screenReader->SetCheck(screenReader ? 1 : 0);
}

bool CPasswordPanel::Collect(QString* password, int* cipher, int* encryptMetadata) const
{
    const QString typed = m_password->text();
    if (typed.isEmpty() || typed != m_confirm->text())
        return false;
    *password = typed;
    *cipher = ChosenCipher();
    *encryptMetadata = MetadataLeftUnencrypted() ? 0 : 1;
    return true;
}

int CPasswordPanel::ChosenCipher() const
{
    const CPopupListItem* chosen = m_algorithm->GetCurSelItem();
    return chosen ? chosen->GetData() : 0;
}

bool CPasswordPanel::MetadataLeftUnencrypted() const
{
    return m_metadata->isEnabled() && m_metadata->GetCheck() == 1;
}

void CPasswordPanel::FollowCipher()
{
    // RC4 files (revision 3) have no way to say that the metadata is in clear: for that cipher
    // the box shows that it is encrypted and cannot be changed; the choice comes back with AES.
    const bool canLeaveInClear = ChosenCipher() != PD_CIPHER_RC4;
    if (canLeaveInClear == m_metadata->isEnabled())
        return;
    if (canLeaveInClear) {
        m_metadata->SetCheck(m_metadataWish ? 1 : 0);
    } else {
        m_metadataWish = m_metadata->GetCheck() == 1;
        m_metadata->SetCheck(0);
    }
    m_metadata->setEnabled(canLeaveInClear);
    m_metadata->update();
}

int CPasswordPanel::BuildPermissions() const
{
    if (m_kind != PermissionPanel)
        return int(kBaseWord);
    return PermissionsOf(m_print->GetCurSel(), m_change->GetCurSel(), m_copy->GetCheck() == 1,
                         m_screenReader->GetCheck() == 1);
}

QRect CPasswordPanel::ToggleRect() const
{
    return QRect(kLeft, m_toggleTop, fontMetrics().horizontalAdvance(LangText(34316)) + 20, kToggleHeight);
}

QString CPasswordPanel::ConfirmationLabel() const
{
    return LangText(m_kind == PermissionPanel ? 64410 : 64406);
}

void CPasswordPanel::SetFolded(bool folded)
{
    const int before = height();
    m_collapsed = folded;
    resize(width(), folded ? m_collapsedHeight : m_fullHeight);
    update();
    if (height() != before)
        Q_EMIT heightChanged(height() - before);
}

void CPasswordPanel::Collapse(bool notify)
{
    if (m_collapsed)
        return;
    const int before = height();
    m_collapsed = true;
    resize(width(), m_collapsedHeight);
    update();
    if (notify)
        Q_EMIT heightChanged(height() - before);
}

void CPasswordPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // An eye toggles on a click that starts and ends on it.
    if (m_pressedEye >= 0 && event->button() == Qt::LeftButton &&
        m_eyes[m_pressedEye].HitTest(event->position().toPoint()))
        ToggleEye(m_pressedEye);
    m_pressedEye = -1;
    if (event->button() == Qt::LeftButton && ToggleRect().contains(event->position().toPoint()))
        SetFolded(!m_collapsed);
    QWidget::mouseReleaseEvent(event);
}

void CPasswordPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xFA, 0xFA, 0xFA));
    painter.setPen(QColor(0xF0, 0xF0, 0xF0));
    painter.drawLine(kLeft, m_toggleTop + kToggleHeight / 2, kLeft + m_fieldWidth, m_toggleTop + kToggleHeight / 2);
    const QString header = LangText(34316);
    const QRect toggle = ToggleRect();
    painter.fillRect(toggle, QColor(0xFA, 0xFA, 0xFA));
    painter.setPen(QColor(0x82, 0xC8, 0xEF));
    painter.drawText(toggle.adjusted(0, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, header);
    // The arrow points down while folded, up while the options show.
    const QPoint tip(toggle.right() - 6, toggle.center().y());
    QPolygon arrow;
    if (m_collapsed)
        arrow << tip + QPoint(-4, -2) << tip + QPoint(4, -2) << tip + QPoint(0, 3);
    else
        arrow << tip + QPoint(-4, 2) << tip + QPoint(4, 2) << tip + QPoint(0, -3);
    painter.setBrush(QColor(0x82, 0xC8, 0xEF));
    painter.drawPolygon(arrow);
    // One frame around each box and its eye.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(0xD9, 0xD9, 0xD9));
    for (int box = 0; box < 2; ++box) {
        const CFlatEdit* edit = box == 0 ? m_password : m_confirm;
        painter.drawRect(edit->geometry().united(m_eyes[box].GetRect()).adjusted(-2, -2, 2, 1));
        m_eyes[box].Draw(painter);
    }
}
