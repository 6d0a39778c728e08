// The program's own HTTP calls against a real orvend-service on loopback: the headers, bodies and
// multipart form they send are the ones the service reads.
#include "services/HttpClient.h"
#include "common/WaitFor.h"

#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <json/json.h>

namespace {

// Gives a null value when the text is not JSON. Looking up members of a null value yields null
// again and asString turns that into an empty string, so a bad reply ends in a failed check of the
// caller instead of an exception.
Json::Value Parse(const QByteArray& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.constData(), text.constData() + text.size(), &value, &errors))
        return Json::Value();
    return value;
}

class ServiceClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = QString::fromStdString(orvend::test::MakeScratchDir("svc-client"));
        m_service.setProgram(QStringLiteral(ORVEND_BINARY_DIR "/orvend-service"));
        // Port 0 lets the system choose a free port, which the service then writes to the port
        // file. The mail command stores the message in the scratch folder, where the test reads
        // the sign-in code from it.
        m_service.setArguments({"--data", m_folder + "/data", "--listen", "127.0.0.1:0", "--port-file",
                                m_folder + "/port", "--log-file", m_folder + "/log", "--mail-command",
                                "cat > '" + m_folder + "/mail'"});
        m_service.start();
        ASSERT_TRUE(m_service.waitForStarted());
        ASSERT_TRUE(orvend::test::WaitFor(
            [this] {
                // A port file that is absent or still empty leaves m_port at 0, and the wait goes
                // on.
                QFile file(m_folder + "/port");
                if (file.open(QIODevice::ReadOnly))
                    m_port = file.readAll().trimmed().toInt();
                return m_port > 0;
            },
            "the service's port"));
    }
    void TearDown() override {
        m_service.terminate();
        // Waiting here lets the service end before the QProcess member is destroyed, which would
        // kill a process still running.
        m_service.waitForFinished();
    }
    QString Api(const QString& path) const {
        // The port is filled in before the path is appended, so a percent sign in the path is not
        // taken for a place marker.
        return QStringLiteral("http://127.0.0.1:%1/orvend-api").arg(m_port) + path;
    }

    QString m_folder;
    QProcess m_service;
    int m_port = 0;
};

TEST_F(ServiceClientTest, SignInCloudRoundTripAndSignOut) {
    QByteArray reply;
    ASSERT_EQ(HttpPostJsonEx(Api("/api/sendCode"), QString(),
                             QStringLiteral("{\"account\":\"me@example.org\",\"codeType\":\"EMAIL_LOGIN\"}\n"), reply),
              1);
    // The file is read once without waiting, so the message has to be complete when sendCode
    // replies.
    QFile mail(m_folder + "/mail");
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QString code = QRegularExpression(QStringLiteral("code is ([0-9]{5})")).match(QString::fromUtf8(mail.readAll())).captured(1);
    ASSERT_EQ(code.size(), 5);
    ASSERT_EQ(HttpPostJsonEx(Api("/api/login"), QString(),
                             QStringLiteral("{\"account\":\"me@example.org\",\"clientType\":\"WINDOWS\",\"codeOrPwd\":\"%1\","
                                            "\"loginType\":\"CODE\"}\n").arg(code),
                             reply),
              1);
    const QString token = QString::fromStdString(Parse(reply)["data"]["token"].asString());
    ASSERT_FALSE(token.isEmpty());
    // This call takes the whole header line, while HttpPostJsonEx is given the bare token.
    ASSERT_EQ(HttpGetWithHeaders(Api("/api/account/accountInfo"), "Authorization: " + token, reply, nullptr), 1);
    EXPECT_EQ(Parse(reply)["data"]["email"].asString(), "me@example.org");

    // The cloud upload: form, the multipart POST to the form's host, the new document.
    ASSERT_EQ(HttpPostJsonEx(Api("/api/file/oss/token"), token, QStringLiteral("{\"fileName\":\"report.pdf\"}\n"), reply), 1);
    // The form is kept as a copy because reply is reused by the calls that follow.
    const Json::Value form = Parse(reply)["data"];
    const QString source = m_folder + "/report.pdf";
    // The bytes run through all 256 values and repeat after 256, since 11 is odd: i = 24 gives
    // 264, stored as 8. Zeros and line breaks inside the file must survive the multipart form.
    QByteArray content(150000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 11);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The two lists are matched by position. The first field is spelt differently in the form
    // (OSSAccessKeyId) and in the reply (ossaccessKeyId), so they cannot share one list.
    const QStringList names = {"OSSAccessKeyId", "policy", "signature", "callback", "key"};
    QStringList values;
    for (const char* member : {"ossaccessKeyId", "policy", "signature", "callback", "key"})
        values << QString::fromStdString(form[member].asString());
    ASSERT_EQ(HttpPostMultipart(QString::fromStdString(form["host"].asString()), source, names, values, reply, nullptr), 1)
        << reply.toStdString();
    // The upload's reply has the object key at its top level, not under "data" as the other
    // replies do.
    const std::string object = Parse(reply)["object"].asString();
    ASSERT_FALSE(object.empty());
    ASSERT_EQ(HttpPostJsonEx(Api("/api/file/save"), token,
                             QStringLiteral("{\"md5\":\"\",\"name\":\"report.pdf\",\"objectKey\":\"%1\"}\n")
                                 .arg(QString::fromStdString(object)),
                             reply),
              1);
    const QString id = QString::fromStdString(Parse(reply)["data"]["id"].asString());
    ASSERT_EQ(HttpGet(Api("/api/file/page?current=1&size=200"), "Authorization: " + token, reply, nullptr), 1);
    EXPECT_EQ(Parse(reply)["data"]["result"][0]["size"].asString(), "150000");
    ASSERT_EQ(HttpGetWithHeaders(Api("/api/file/downloadUrl?id=" + id), "Authorization: " + token, reply, nullptr), 1);
    const QString target = m_folder + "/back.pdf";
    // Here "data" is the address itself, and no token is passed along with it.
    ASSERT_EQ(HttpDownloadToFile(QString::fromStdString(Parse(reply)["data"].asString()), target, QString(), nullptr), 1);
    QFile back(target);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both contents of 150000 bytes.
    EXPECT_TRUE(back.readAll() == content);
    ASSERT_EQ(HttpPostEmptyJson(Api("/api/file/remove?id=" + id), token, reply), 1);

    ASSERT_EQ(HttpPostEmptyJson(Api("/api/quit"), token, reply), 1);
    EXPECT_TRUE(Parse(reply)["successful"].asBool());
    // The token that worked before must be refused once the session has been ended.
    EXPECT_NE(HttpGetWithHeaders(Api("/api/account/accountInfo"), "Authorization: " + token, reply, nullptr), 1);
}

} // namespace
