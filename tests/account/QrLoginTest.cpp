// Sign-in by QR code as the user meets it: the account button of the real main window opens the
// sign-in dialog on its QR tab; a phone confirms the code on the service's own page. Against a
// real orvend-service on loopback, and against a small stand-in for the replies the service
// never gives (a failure, a picture that is none, a code that needs encoding).
#include "common/MainFrameTestSupport.h"
#include "common/WaitFor.h"
#include "service/QrPicture.h"
#include "common/ServiceProcess.h"

#include "contracts/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "online/AccountClient.h"
#include "AccountPopupWatch.h"
#include "online/AccountPopup.h"
#include "online/LoginDlg.h"
#include "online/QrCodeWnd.h"
#include "program/OrvendPDFApp.h"
#include "services/LangService.h"
#include "uikit/UiButton.h"

#include <QApplication>
#include <QTimer>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

using mainframe_test::CRunningProgram;
using orvend::test::Reply;
using orvend::test::ServiceProcess;
using orvend::test::WaitFor;

namespace {

std::string FormValue(const std::string& text) {
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

class QrWindow : public CRunningProgram {
protected:
    void TearDown() override {
        CRunningProgram::TearDown();
        QFile::remove(CAccountClient::DefaultSessionPath());
    }
    void StartProgram(const QByteArray& serviceAddress) {
        qputenv("ORVEND_SERVICE_ADDRESS", serviceAddress);
        QFile::remove(CAccountClient::DefaultSessionPath());
        CRunningProgram::SetUp();
    }
    // Clicks the title bar's account button; drive runs in the sign-in dialog it opens.
    void InLoginDialog(const std::function<void(CLoginDlg*, CQrCodeWnd*)>& drive) {
        bool seen = false;
        AnswerNextModal([&seen, drive](QWidget* window) {
            auto* dialog = qobject_cast<CLoginDlg*>(window);
            ASSERT_NE(dialog, nullptr);
            seen = true;
            auto* qr = dialog->findChild<CQrCodeWnd*>();
            ASSERT_NE(qr, nullptr);
            drive(dialog, qr);
            if (dialog->isVisible())
                dialog->reject();
        });
        // A pop-up that opens by itself after a sign-in is noted (and closed, so the test goes on).
        CAccountPopupWatch popupWatch;
        auto* button = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kAccount);
        Click(Frame()->GetTitleBar(), button->GetRect().center());
        ProcessEvents();
        m_popupAfterSignIn = popupWatch.Seen();
        EXPECT_TRUE(seen);
    }
    bool m_popupAfterSignIn = false;
    static QString Message(CQrCodeWnd* qr) {
        auto* label = qr->findChild<QLabel*>(QStringLiteral("qrMessage"));
        return label->isVisible() ? label->text() : QString();
    }
    static void ClickRefresh(CQrCodeWnd* qr) {
        auto* refresh = qr->findChild<QPushButton*>(QStringLiteral("qrRefreshButton"));
        ASSERT_TRUE(refresh->isVisible());
        QTest::mouseClick(refresh, Qt::LeftButton);
    }
};

TEST_F(QrWindow, APhoneConfirmsTheCodeOnTheServicePageAndTheProgramIsSignedIn) {
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    ASSERT_EQ(service.Command({"account-add", "qr@example.org"}, "pass word 1\n"), 0);
    StartProgram(QByteArray::fromStdString(service.Base()));
    InLoginDialog([&service](CLoginDlg* dialog, CQrCodeWnd* qr) {
        EXPECT_EQ(dialog->CurrentTab(), CLoginDlg::kQrTab);
        EXPECT_TRUE(qr->isVisible());
        ASSERT_TRUE(WaitFor([qr] { return qr->CurrentState() == CQrCodeWnd::kShown; })) << Message(qr).toStdString();
        // The picture shown is the QR code of the confirm page's address for this code, exactly
        // as the service draws it: what a phone's camera reads.
        const std::string page = "/qr?code=" + qr->Code().toStdString();
        const std::string png = QrPng(service.Base() + page);
        const QImage expected = QImage::fromData(QByteArray::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
        EXPECT_EQ(qr->Picture().convertToFormat(QImage::Format_Grayscale8), expected);
        // The phone's browser opens the page and posts its form.
        Reply opened = service.Get(page);
        ASSERT_EQ(opened.status, 200);
        ASSERT_NE(opened.body.find("action=\"/qr/confirm\""), std::string::npos);
        EXPECT_TRUE(dialog->isVisible());
        Reply confirmed = service.Post("/qr/confirm",
                                       "code=" + FormValue(qr->Code().toStdString()) + "&account=" +
                                           FormValue("qr@example.org") + "&password=" + FormValue("pass word 1"),
                                       {}, "application/x-www-form-urlencoded");
        EXPECT_EQ(confirmed.status, 200);
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->isVisible(); }));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    });
    EXPECT_TRUE(App()->GetAccount()->IsLoggedIn());
    EXPECT_FALSE(m_popupAfterSignIn) << "a sign-in only captions the button";
    EXPECT_EQ(Frame()->GetTitleBar()->FindTitleBarElement(cmd::kAccount)->GetText(), QStringLiteral("qr@example.org"));
    EXPECT_TRUE(QFile::exists(CAccountClient::DefaultSessionPath()));
}

TEST_F(QrWindow, AnExpiredCodeIsToldAndRefreshFetchesANewOne) {
    ServiceProcess service({"--qr-seconds=0"});
    ASSERT_TRUE(service.Start());
    StartProgram(QByteArray::fromStdString(service.Base()));
    QString firstCode;
    InLoginDialog([&firstCode](CLoginDlg*, CQrCodeWnd* qr) {
        ASSERT_TRUE(WaitFor([qr] { return qr->CurrentState() == CQrCodeWnd::kExpired; }));
        EXPECT_EQ(Message(qr), LangText(65702));
        EXPECT_TRUE(qr->Picture().isNull());
        ClickRefresh(qr);
        EXPECT_NE(qr->CurrentState(), CQrCodeWnd::kExpired);
        ASSERT_TRUE(WaitFor([qr] { return qr->CurrentState() == CQrCodeWnd::kExpired; }));
    });
    EXPECT_FALSE(App()->GetAccount()->IsLoggedIn());
    service.Stop(); // a request's log line follows its answer: complete once stopped
    const std::string log = service.LogText();
    int fetches = 0;
    for (size_t at = log.find("GET /orvend-api/api/wxLogin "); at != std::string::npos;
         at = log.find("GET /orvend-api/api/wxLogin ", at + 1))
        ++fetches;
    EXPECT_EQ(fetches, 2) << log;
}

// Answers the QR requests from a list of replies, one per fetch, and records every request line.
class QrStandIn : public QTcpServer {
public:
    QrStandIn() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
        });
    }
    QList<QByteArray> fetchReplies;  // empty reply: status 500
    QList<QByteArray> targets;

    int Count(const QByteArray& prefix) const {
        int n = 0;
        for (const QByteArray& target : targets)
            n += target.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    void OnData(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        targets << target;
        int status = 200;
        QByteArray body = R"({"successful":false,"code":0,"data":null})";
        if (target.startsWith("/orvend-api/api/wxLogin?")) {
            body = fetchReplies.isEmpty() ? QByteArray() : fetchReplies.takeFirst();
            if (body.isEmpty())
                status = 500;
        }
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
        m_buffers.remove(socket);
    }
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

QByteArray FetchReply(const QByteArray& code, const QByteArray& base64) {
    return R"({"successful":true,"data":{"code":")" + code + R"(","base64":")" + base64 + R"(","expireSeconds":120}})";
}

QByteArray PngBase64() {
    QImage image(21, 21, QImage::Format_Grayscale8);
    image.fill(Qt::black);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data().toBase64();
}

TEST_F(QrWindow, AFailedFetchOrAnUnreadablePictureOffersRefreshAndTheCodeTravelsEncoded) {
    QrStandIn standIn;
    ASSERT_TRUE(standIn.listen(QHostAddress::LocalHost, 0));
    standIn.fetchReplies = {QByteArray(), FetchReply("c0de", "bm90IGEgcGljdHVyZQ=="),
                            FetchReply("a b&c/d", "data:image/png;base64," + PngBase64())};
    StartProgram("http://127.0.0.1:" + QByteArray::number(standIn.serverPort()));
    InLoginDialog([&standIn](CLoginDlg*, CQrCodeWnd* qr) {
        // The service failed: the failure is told, and Refresh asks again.
        ASSERT_TRUE(WaitFor([qr] { return qr->CurrentState() == CQrCodeWnd::kFailed; }));
        EXPECT_EQ(Message(qr), LangText(65703));
        ClickRefresh(qr);
        // A picture that is none: nothing to scan, so nothing is asked about it.
        ASSERT_TRUE(WaitFor([&standIn] { return standIn.Count("/orvend-api/api/wxLogin?") == 2; }));
        ASSERT_TRUE(WaitFor([qr] { return qr->CurrentState() == CQrCodeWnd::kFailed; }));
        EXPECT_TRUE(qr->Picture().isNull());
        QTest::qWait(CQrCodeWnd::kPollIntervalMs);
        EXPECT_EQ(standIn.Count("/orvend-api/api/wxLogin/result"), 0);
        ClickRefresh(qr);
        // A picture behind a data-URL prefix is shown; the code's "&" and "/" stay in its value.
        ASSERT_TRUE(WaitFor([qr] { return qr->CurrentState() == CQrCodeWnd::kShown; }));
        EXPECT_EQ(qr->Picture().size(), QSize(21, 21));
        ASSERT_TRUE(WaitFor([&standIn] { return standIn.Count("/orvend-api/api/wxLogin/result") >= 1; }));
        EXPECT_TRUE(standIn.targets.contains("/orvend-api/api/wxLogin/result?code=a%20b%26c%2Fd"))
            << standIn.targets.join(' ').toStdString();
    });
    // Closed while polling: no request follows.
    const int requests = standIn.targets.size();
    QTest::qWait(2 * CQrCodeWnd::kPollIntervalMs);
    EXPECT_EQ(standIn.targets.size(), requests);
    EXPECT_FALSE(App()->GetAccount()->IsLoggedIn());
}

TEST(QrPicture, Base64TextDecodesUpToItsEndOrALineBreak) {
    const QByteArray png = QByteArray::fromBase64(PngBase64());
    struct Case {
        QByteArray text;
        bool picture;
    };
    const Case cases[] = {
        {PngBase64(), true},
        {"data:image/png;base64," + PngBase64(), true},
        {PngBase64() + "\nAAAA", true},
        {PngBase64().left(40) + "\n" + PngBase64().mid(40), false},
        {"", false},
        {"base64,", false},
        {"bm90IGEgcGljdHVyZQ==", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!CQrCodeWnd::LoadImageFromBase64(c.text).isNull(), c.picture) << c.text.left(60).toStdString();
    EXPECT_EQ(CQrCodeWnd::ResultAddress(QStringLiteral("https://s/orvend-api"), QStringLiteral("x+y z")),
              QStringLiteral("https://s/orvend-api/api/wxLogin/result?code=x%2By%20z"));
}

}  // namespace
