#include "online/AccountPopup.h"

#include <algorithm>

#include "online/AccountClient.h"
#include "online/AccountRequest.h"

#include "services/LangService.h"
#include "uikit/IconTextStatic.h"
#include "uikit/LoadingWnd.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAccountPopup::CAccountPopup(CAccountClient* account, std::function<void(const QUrl&)> openUrl, const QRect& anchor,
                             QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_account(account)
    , m_openUrl(std::move(openUrl))
    , m_request(new CAccountRequest(this))
{
    setObjectName(QStringLiteral("accountPopup"));
    auto* layout = new QVBoxLayout(this);
    MakeHeader();
    layout->addWidget(m_header);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("popupStatus"));
    m_status->hide();
    layout->addWidget(m_status);
    layout->addStretch();
    m_signOut = new QPushButton(LangText(64815), this);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setFlat(true);
    // Signing out takes a click on the row: as the dialog's default button, or with the focus,
    // Enter or Space pressed while the pop-up opened (the key meant for the window behind) signed
    // the user out.
    m_signOut->setAutoDefault(false);
    m_signOut->setFocusPolicy(Qt::NoFocus);
    m_signOut->setStyleSheet(QStringLiteral("color: rgb(236,97,10)"));
    layout->addWidget(m_signOut);
    connect(m_header, &CIconTextStatic::clicked, this, &CAccountPopup::OnUserPage);
    connect(m_signOut, &QPushButton::clicked, this, &CAccountPopup::OnSignOut);
    // Room for the busy picture under the header.
    setMinimumSize(std::max(260, m_header->minimumWidth() + 24), 200);
    adjustSize();
    if (!anchor.isEmpty()) {
        // Centred under the button, kept on the button's screen side.
        move(anchor.center().x() - width() / 2, anchor.bottom() + 1);
        if (parent) {
            const int right = parent->mapToGlobal(QPoint(parent->width(), 0)).x();
            if (x() + width() >= right)
                move(right - 8 - width(), y());
        }
    }
}

CAccountPopup::~CAccountPopup() = default;

void CAccountPopup::MakeHeader()
{
    constexpr int kAvatarSide = 48, kArrowSide = 16;
    m_header = new CIconTextStatic(this);
    m_header->setObjectName(QStringLiteral("userPageHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->SetBkColors(0xF7F7F7, 0xEEEEEE, 0xEEEEEE);
    m_header->SetContent({LoadPdfIcon(SkinPath(QStringLiteral("Account/UserIcon.pdf")), kAvatarSide, kAvatarSide),
                          LoadPdfIcon(SkinPath(QStringLiteral("Account/ArrowIcon.pdf")), kArrowSide, kArrowSide),
                          m_account->AccountName(), LangText(34416)});
    // The tile lays its texts out between the avatar and the arrow: wide enough for the longer one.
    const CIconTextStatic::Content& content = m_header->GetContent();
    const int text = std::max(QFontMetrics(m_header->TitleFont()).horizontalAdvance(content.title),
                              QFontMetrics(m_header->SubtitleFont()).horizontalAdvance(content.subtitle));
    m_header->setMinimumWidth(10 + kAvatarSide + 12 + text + 4 + kArrowSide + 8);
    // Title, 6 px, subtitle: the block the tile centres beside the avatar.
    const int block = QFontMetrics(m_header->TitleFont()).height() + 6 + QFontMetrics(m_header->SubtitleFont()).height();
    m_header->setMinimumHeight(std::max(kAvatarSide, block) + 12);
}

void CAccountPopup::OnUserPage()
{
    CAccountClient* account = m_account;
    auto address = std::make_shared<QString>();
    SetBusy(true);
    m_request->Start(
        [account, address](const std::atomic<bool>*) {
            *address = account->FetchUserPageAddress();
            return address->isEmpty() ? 0 : 1;
        },
        [this, address](int result) {
            SetBusy(false);
            if (result != 1) {
                m_status->setText(LangText(64819));
                m_status->show();
                return;
            }
            if (m_openUrl)
                m_openUrl(QUrl(*address));
            accept();
        });
}

void CAccountPopup::OnSignOut()
{
    CAccountClient* account = m_account;
    SetBusy(true);
    m_request->Start(
        [account](const std::atomic<bool>*) {
            account->Logout();
            return 1;
        },
        [this](int) { accept(); });
}

void CAccountPopup::SetBusy(bool busy)
{
    delete m_loading;
    m_loading = nullptr;
    if (busy)
        m_loading = CLoadingWnd::ShowCentred(CLoadingWnd::kLoadingMode, this, rect(), 120);
    m_header->setEnabled(!busy);
    m_signOut->setEnabled(!busy);
    if (busy)
        m_status->hide();
}
