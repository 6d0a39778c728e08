#pragma once
// The QR area of the sign-in dialog. It asks the web service for a QR code, shows its picture and
// asks the service every 1.5 s whether a phone has confirmed the code on the page the picture
// names; a confirmed code signs the user in. A code that expired, or a picture that could not be
// fetched or read, gives way to a message with a Refresh button that starts over.
//
// The fetch and the polls run on one worker per QR code. The window stops it through a flag that
// also cancels the request under way, and waits for it when a new code is asked for and when the
// window goes, so the worker never outlives the window or the account object.
#include <QImage>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

class CAccountClient;
class QLabel;
class QPushButton;

class CQrCodeWnd : public QWidget {
    Q_OBJECT
public:
    enum State { kLoading, kShown, kExpired, kFailed };
    // Requests per QR code, 1.5 s apart, before it counts as expired.
    static constexpr int kMaxPolls = 35;
    static constexpr int kPollIntervalMs = 1500;

    explicit CQrCodeWnd(CAccountClient* account, QWidget* parent = nullptr);
    ~CQrCodeWnd() override;

    State CurrentState() const { return m_state; }
    // The picture shown while the state is kShown.
    QImage Picture() const { return m_picture; }
    // The code that the picture shown carries (in the address of the service's confirm page).
    QString Code() const { return m_code; }
    // Starts over with a new QR code (the Refresh button).
    void Refresh();

    // The address that asks for the result of a QR code; the code travels percent-encoded.
    static QString ResultAddress(const QString& apiBase, const QString& code);
    // The picture in a Base64 text, which may carry a data-URL prefix ending in "base64,";
    // decoding ends at the first character outside the Base64 alphabet. Null when it is no picture.
    static QImage LoadImageFromBase64(const QByteArray& text);

Q_SIGNALS:
    // A confirmed QR code was taken over by the account object: result 1 signed the user in, 0
    // means the account object's last failure tells why not.
    void SignedIn(int result);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Round;
    void StopWorker();
    void SetState(State state);
    // What the worker of a round found; a round that was stopped meanwhile is ignored.
    void Report(const std::shared_ptr<Round>& round, State state, const QImage& picture, const QString& code,
                int signInResult);
    static void Work(const std::shared_ptr<Round>& round, CAccountClient* account, CQrCodeWnd* window);

    CAccountClient* m_account;
    State m_state = kLoading;
    QImage m_picture;
    QString m_code;
    QLabel* m_message = nullptr;
    QPushButton* m_refresh = nullptr;
    std::shared_ptr<Round> m_round;
    std::thread m_worker;
};
