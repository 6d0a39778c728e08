#pragma once
// A server on 127.0.0.1 that answers like the three public translation services: Google Cloud
// Translation v2 (GET /language/translate/v2), Baidu Fanyi (POST /api/trans/vip/translate, MD5
// sign) and Youdao (POST /api, SHA-256 "v3" sign). It checks each request's key and signature the
// way the service does and "translates" by writing the target code before the text, so a test
// sees which code reached it. Silent mode accepts and never answers.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

class CTranslationStandIn : public QTcpServer {
public:
    CTranslationStandIn();

    QString Address() const;
    // Writes the settings that point the program at this server, with these keys.
    void Configure(int timeoutSeconds = 20) const;

    bool silent = false;
    // When set, only requests for this target code are answered; the others are held without an
    // answer, as a slow service would.
    QString answerOnlyTo;
    // Padding added to every translation, to make replies long.
    int padding = 0;
    // The last request's path and parameters (query or form).
    QString lastPath;
    QMap<QString, QString> lastParams;
    // Every request's parameters, in the order they arrived (requests run on workers, so a later
    // choice's request may arrive before an earlier one's).
    QList<QMap<QString, QString>> allParams;
    QStringList allPaths;
    int requests = 0;

    static const QString kGoogleKey;
    static const QString kBaiduAppId;
    static const QString kBaiduSecret;
    static const QString kYoudaoAppKey;
    static const QString kYoudaoSecret;

private:
    void OnConnection();
    void OnData(QTcpSocket* socket);
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QByteArray Answer(const QByteArray& method, const QByteArray& target, const QByteArray& body, int* status);
};
