#include "online/QrCodeWnd.h"

#include "online/AccountClient.h"

#include "services/HttpClient.h"
#include "services/LangService.h"
#include "services/TransferObserver.h"
#include "services/WebServiceAddress.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <json/json.h>

#include <chrono>

namespace {

// Unknown (404) and expired (410) codes: asking again cannot help.
constexpr int kCodeUnknown = 404;
constexpr int kCodeExpired = 410;
constexpr int kWaitSliceMs = 50;

bool ParseObject(const QByteArray& text, Json::Value* value) {
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return !text.isEmpty() && reader->parse(text.constData(), text.constData() + text.size(), value, &errors) &&
           value->isObject();
}

bool IsBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

} // namespace

struct CQrCodeWnd::Round {
    std::atomic<bool> stop{false};
};

namespace {

// Lets the stop flag of a round cancel the request under way.
class StopObserver : public ITransferObserver {
public:
    explicit StopObserver(const std::atomic<bool>* stop) : m_stop(stop) {}
    int IsCancelled() override { return m_stop->load() ? 1 : 0; }
    void OnProgress(float) override {}

private:
    const std::atomic<bool>* m_stop;
};

// Waits one poll interval; false when the round was stopped meanwhile.
bool WaitUnlessStopped(const std::atomic<bool>& stop, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += kWaitSliceMs) {
        if (stop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
    }
    return !stop;
}

} // namespace

CQrCodeWnd::CQrCodeWnd(CAccountClient* account, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
{
    setObjectName(QStringLiteral("qrCodeArea"));
    setFixedSize(240, 240);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("qrMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    m_refresh = new QPushButton(LangText(34458), this);
    m_refresh->setObjectName(QStringLiteral("qrRefreshButton"));
    m_refresh->setFlat(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setAutoDefault(false);
    m_refresh->setStyleSheet(QStringLiteral("color: rgb(0,0,255)"));
    layout->addWidget(m_refresh, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_refresh, &QPushButton::clicked, this, &CQrCodeWnd::Refresh);
    Refresh();
}

CQrCodeWnd::~CQrCodeWnd()
{
    StopWorker();
}

void CQrCodeWnd::StopWorker()
{
    if (m_round)
        m_round->stop = true;
    if (m_worker.joinable())
        m_worker.join();
    m_round.reset();
}

void CQrCodeWnd::Refresh()
{
    StopWorker();
    m_picture = QImage();
    SetState(kLoading);
    m_round = std::make_shared<Round>();
    m_worker = std::thread(&CQrCodeWnd::Work, m_round, m_account, this);
}

QString CQrCodeWnd::ResultAddress(const QString& apiBase, const QString& code)
{
    return apiBase + QStringLiteral("/api/wxLogin/result?code=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

QImage CQrCodeWnd::LoadImageFromBase64(const QByteArray& text)
{
    // A data URL ("data:image/png;base64,...") carries the Base64 text after its prefix.
    const qsizetype prefix = text.indexOf("base64,");
    qsizetype start = prefix > 0 ? prefix + 7 : 0;
    qsizetype end = start;
    while (end < text.size() && IsBase64Character(text[end]))
        ++end;
    if (end == start)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(start, end - start),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return QImage::fromData(*decoded);
}

void CQrCodeWnd::Work(const std::shared_ptr<Round>& round, CAccountClient* account, CQrCodeWnd* window)
{
    QString shownCode;
    auto report = [&](State state, const QImage& picture = QImage(), int result = 0) {
        if (!round->stop)
            QMetaObject::invokeMethod(window, [window, round, state, picture, code = shownCode, result] {
                window->Report(round, state, picture, code, result);
            }, Qt::QueuedConnection);
    };
    StopObserver observer(&round->stop);
    const QString apiBase = WebServiceApiBase();
    QByteArray reply;
    Json::Value root;
    if (apiBase.isEmpty() ||
        HttpGetWithHeaders(apiBase + QStringLiteral("/api/wxLogin?clientType=3"), QString(), reply, &observer) != 1 ||
        !ParseObject(reply, &root) || !root["successful"].asBool()) {
        report(kFailed);
        return;
    }
    const Json::Value& data = root["data"];
    const std::string code = data["code"].isString() ? data["code"].asString() : std::string();
    const QImage picture =
        data["base64"].isString() ? LoadImageFromBase64(QByteArray::fromStdString(data["base64"].asString())) : QImage();
    // A picture that cannot be read cannot be scanned: asking for its result would be in vain.
    if (code.empty() || picture.isNull()) {
        report(kFailed);
        return;
    }
    shownCode = QString::fromStdString(code);
    report(kShown, picture);
    const QString address = ResultAddress(apiBase, shownCode);
    for (int poll = 0; poll < kMaxPolls; ++poll) {
        if (poll > 0 && !WaitUnlessStopped(round->stop, kPollIntervalMs))
            return;
        reply.clear();
        const int status = HttpGetWithHeaders(address, QString(), reply, &observer);
        if (round->stop) {
            // A sign-in the service handed out as the window went is ended, not left behind.
            if (status == 1 && ParseObject(reply, &root) && root["successful"].asBool())
                account->ApplyLoginReply(reply, &round->stop);
            return;
        }
        if (status == 0)
            continue; // another status than 200: the service may be back at the next poll
        if (status != 1 || !ParseObject(reply, &root)) {
            // No answer: the code may still be confirmed, but this window would never know.
            report(kFailed);
            return;
        }
        if (root["successful"].asBool()) {
            // The stop flag makes the account object end a sign-in it may no longer take over.
            const int result = account->ApplyLoginReply(reply, &round->stop);
            report(kShown, picture, result == 1 ? 1 : -1);
            return;
        }
        const int replyCode = root["code"].isInt() ? root["code"].asInt() : 0;
        if (replyCode == kCodeExpired || replyCode == kCodeUnknown)
            break;
    }
    report(kExpired);
}

void CQrCodeWnd::Report(const std::shared_ptr<Round>& round, State state, const QImage& picture, const QString& code,
                        int signInResult)
{
    if (round != m_round || round->stop)
        return;
    if (signInResult != 0) {
        // The confirmed code is spent either way; a failed take-over offers a new one.
        if (signInResult != 1)
            SetState(kFailed);
        Q_EMIT SignedIn(signInResult == 1 ? 1 : 0);
        return;
    }
    m_picture = picture;
    m_code = code;
    SetState(state);
}

void CQrCodeWnd::SetState(State state)
{
    m_state = state;
    const bool shown = state == kShown;
    m_message->setVisible(!shown);
    m_refresh->setVisible(state == kExpired || state == kFailed);
    if (state == kLoading)
        m_message->setText(LangText(65701));
    else if (state == kExpired)
        m_message->setText(LangText(65702));
    else if (state == kFailed)
        m_message->setText(LangText(65703));
    if (!shown) {
        m_picture = QImage();
        m_code.clear();
    }
    // A message of two lines gets them now, not at the next layout pass after it is seen.
    layout()->activate();
    update();
}

void CQrCodeWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_state != kShown || m_picture.isNull())
        return;
    // Scaled whole-pixel-sharp: a blurred QR code scans badly.
    const int side = qMin(width(), height());
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, m_picture);
}
