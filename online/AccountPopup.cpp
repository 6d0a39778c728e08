#include "online/AccountPopup.h"

#include "online/AccountClient.h"
#include "online/AccountRequest.h"

#include "services/LangService.h"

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
    m_header = new QPushButton(account->AccountName() + QLatin1Char('\n') + LangText(34416), this);
    m_header->setObjectName(QStringLiteral("userPageButton"));
    m_header->setFlat(true);
    m_header->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_header);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("popupStatus"));
    m_status->hide();
    layout->addWidget(m_status);
    layout->addStretch();
    m_signOut = new QPushButton(LangText(64815), this);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setFlat(true);
    m_signOut->setStyleSheet(QStringLiteral("color: rgb(236,97,10)"));
    layout->addWidget(m_signOut);
    connect(m_header, &QPushButton::clicked, this, &CAccountPopup::OnUserPage);
    connect(m_signOut, &QPushButton::clicked, this, &CAccountPopup::OnSignOut);
    setMinimumWidth(260);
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
    m_header->setEnabled(!busy);
    m_signOut->setEnabled(!busy);
    if (busy)
        m_status->hide();
}
