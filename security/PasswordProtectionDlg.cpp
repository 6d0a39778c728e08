#include "security/PasswordProtectionDlg.h"

#include <algorithm>

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "engine/IPD_Document.h"
#include "security/PasswordPanel.h"
#include "security/PasswordPromptDlg.h"
#include "security/SecurityTabCards.h"
#include "services/LangService.h"
#include "uikit/CardStatic.h"
#include "uikit/FlatEdit.h"
#include "uikit/MaskWnd.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinImageCache.h"

namespace {
constexpr int kDialogWidth = 460;
constexpr int kPanelTop = 60;
constexpr int kPanelLeft = 20;
constexpr int kOwnerPasswordTries = 2;
const QRect kProtectionCardAreas[2] = {QRect(60, 12, 160, 36), QRect(240, 12, 160, 36)};

// The format's one %s replaced by the argument as it stands.
QString WithArgument(QString format, const QString& argument)
{
    const qsizetype at = format.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        format.replace(at, 2, argument);
    return format;
}
}  // namespace

CPasswordProtectionDlg::CPasswordProtectionDlg(int initialTab, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_initialTab(initialTab)
{
}

CPasswordProtectionDlg::~CPasswordProtectionDlg()
{
    delete m_mask.data();
}

void CPasswordProtectionDlg::SetDocument(IPD_Document* document)
{
    if (!document)
        return;
    m_document = document;
    m_ownerVerified = document->HasOwnerRights() || document->VerifyPassword(nullptr, 0, 1);
    int cipher = 0;
    int keyBytes = 0;
    int storedWord = PD_ALL_PERMISSIONS;
    // The word the file stores, also when it was opened with the owner password (which the
    // engine answers with every permission), so that the card shows the file's restrictions.
    const bool encrypted = document->GetEncryptionInfo(&cipher, &keyBytes, &storedWord) != 0;
    m_algorithmPosition = CPasswordPanel::AlgorithmPosition(cipher, keyBytes);
    m_startPermissions = encrypted ? storedWord : PD_ALL_PERMISSIONS;
    m_startMetadataNotEncrypted = document->IsMetadataEncrypted() ? 0 : 1;
}

bool CPasswordProtectionDlg::ProveOwnerRights()
{
    if (m_ownerVerified)
        return true;
    const auto accepts = [this](const QString& password) {
        const QByteArray utf8 = password.toUtf8();
        return m_document->VerifyPassword(utf8.constData(), int(utf8.size()), 1) != 0;
    };
    if (!m_permissionPassword.isEmpty() && accepts(m_permissionPassword))
        return (m_ownerVerified = 1) != 0;
    for (int i = 0; i < kOwnerPasswordTries; ++i) {
        CPasswordPromptDlg prompt(parentWidget());
        prompt.m_mode = CPasswordPromptDlg::PermissionPassword;
        if (prompt.DoModal() != CPasswordPromptDlg::IDOK)
            return false;
        if (accepts(prompt.m_password)) {
            m_permissionPassword = prompt.m_password;
            return (m_ownerVerified = 1) != 0;
        }
    }
    return false;
}

int CPasswordProtectionDlg::DoModal()
{
    if (!m_document)
        return 0;
    // Every change needs the owner's rights, whichever card was asked for.
    if (!ProveOwnerRights())
        return 0;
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

void CPasswordProtectionDlg::Build()
{
    const unsigned cardTexts[2] = {64400, 64401};
    MakeSecurityTabCards(this, kProtectionCardAreas, cardTexts, this, m_cards);

    m_openPanel = new CPasswordPanel(CPasswordPanel::OpenPanel, this);
    m_openPanel->SetValues(m_openPassword, m_algorithmPosition, m_startPermissions, m_startMetadataNotEncrypted);
    m_permissionPanel = new CPasswordPanel(CPasswordPanel::PermissionPanel, this);
    m_permissionPanel->SetValues(m_permissionPassword, m_algorithmPosition, m_startPermissions,
                                 m_startMetadataNotEncrypted);
    for (CPasswordPanel* panel : {m_openPanel, m_permissionPanel}) {
        panel->move(kPanelLeft, kPanelTop);
        connect(panel, &CPasswordPanel::heightChanged, this, [this](int) { Relayout(); });
    }

    m_note = new QLabel(LangText(64402), this);
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #969696"));
    m_apply = new CSkinButton(LangText(64403), this);
    m_apply->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover, CSkinButton::kPrimaryBkDisabled);
    m_apply->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                           CSkinButton::kPrimaryTextDisabled);
    m_cancel = new CSkinButton(LangText(64404), this);
    m_cancel->SetBkColors(0xFAFAFA, 0xFAFAFA, 0xFFFFFF);
    m_cancel->SetTextColors(0, 0, 0);
    connect(m_apply, &QAbstractButton::clicked, this, &CPasswordProtectionDlg::OnApply);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Enter in any password box applies, as the dialog's default button.
    for (CPasswordPanel* panel : {m_openPanel, m_permissionPanel})
        for (CFlatEdit* edit : {panel->PasswordEdit(), panel->ConfirmEdit()})
            connect(edit, &QLineEdit::returnPressed, m_apply, &QAbstractButton::click);

    SelectTab(m_initialTab ? PermissionTab : OpenTab);
}

void CPasswordProtectionDlg::SelectTab(int tab)
{
    if (tab == m_activeTab || !m_openPanel)
        return;
    m_activeTab = tab;
    // Switching cards folds both panels' options away.
    m_openPanel->Collapse(false);
    m_permissionPanel->Collapse(false);
    m_cards[0]->SetSelected(tab == OpenTab);
    m_cards[1]->SetSelected(tab == PermissionTab);
    m_openPanel->setVisible(tab == OpenTab);
    m_permissionPanel->setVisible(tab == PermissionTab);
    Panel(tab)->PasswordEdit()->setFocus();
    Relayout();
}

int CPasswordProtectionDlg::DialogWidth() const
{
    return std::max({kDialogWidth, m_openPanel->width() + 2 * kPanelLeft, m_permissionPanel->width() + 2 * kPanelLeft});
}

void CPasswordProtectionDlg::Relayout()
{
    CPasswordPanel* panel = Panel(m_activeTab);
    // A panel widened for its lists' longest entry widens the dialog; the note wraps to its
    // width and takes the lines it needs.
    const int width = DialogWidth();
    const int noteTop = kPanelTop + panel->height() + 12;
    const int noteHeight = std::max(64, m_note->heightForWidth(width - 2 * kPanelLeft));
    m_note->setGeometry(kPanelLeft, noteTop, width - 2 * kPanelLeft, noteHeight);
    const int buttonTop = noteTop + noteHeight + 10;
    m_apply->setGeometry(width - 20 - 2 * 110 - 10, buttonTop, 110, 30);
    m_cancel->setGeometry(width - 20 - 110, buttonTop, 110, 30);
    setFixedSize(width, buttonTop + 30 + 16);
    update();
}

void CPasswordProtectionDlg::OnApply()
{
    QString openText;
    QString permissionText;
    int cipher = 0;
    int encryptMetadata = 1;
    const bool openGiven = m_openPanel->Collect(&openText, &cipher, &encryptMetadata);
    const bool permissionGiven = m_permissionPanel->Collect(&permissionText, &cipher, &encryptMetadata);
    if (!openGiven && !permissionGiven) {
        // Nothing is taken from a refused attempt: the passwords stay as the dialog got them.
        const QString text = WithArgument(LangText(34320), Panel(m_activeTab)->ConfirmationLabel());
        QMessageBox::warning(this, QStringLiteral("OrvendPDF"), text);
        return;
    }
    m_openPasswordChanged = (!openText.isEmpty() || !m_openPassword.isEmpty()) ? 1 : 0;
    m_permissionPasswordChanged = (!permissionText.isEmpty() || !m_permissionPassword.isEmpty()) ? 1 : 0;
    m_openPassword = openText;
    m_permissionPassword = permissionText;
    m_permissions = m_permissionPanel->BuildPermissions();
    // Only the card on display counts for the cipher and the metadata.
    const CPasswordPanel* active = Panel(m_activeTab);
    m_algorithm = active->ChosenCipher();
    m_metadataNotEncrypted = active->MetadataLeftUnencrypted() ? 1 : 0;
    m_keyLength = m_algorithm == 3 ? 32 : 16;
    accept();
}

bool CPasswordProtectionDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int tab : {OpenTab, PermissionTab})
            if (watched == Card(tab))
                SelectTab(tab);
    }
    return QDialog::eventFilter(watched, event);
}

void CPasswordProtectionDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    if (m_activeTab < 0)
        return;
    // The chosen card joins its panel.
    const QRect card = Card(m_activeTab)->geometry();
    painter.fillRect(card.adjusted(0, -12, 0, 12), Qt::white);
    painter.fillRect(QRect(kPanelLeft, card.bottom() + 12, width() - 2 * kPanelLeft, kPanelTop - card.bottom() - 12),
                     QColor(0xFA, 0xFA, 0xFA));
}
