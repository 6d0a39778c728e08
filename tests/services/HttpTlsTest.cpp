// HTTPS through the HTTP helpers: a test certificate authority made here is trusted only through
// the CA-file setting; without it every call fails, POST and upload included.
#include <gtest/gtest.h>

#include <QFile>

#include "services/HttpClient.h"
#include "common/TestEnvironment.h"
#include "services/HttpTestServer.h"

namespace {
// Gives each test a fresh HTTPS server, while the certificates are made once for the suite and
// shared through static members, along with the folder that receives the downloads.
class HttpTlsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = QString::fromStdString(orvend::test::MakeScratchDir("tls-"));
        s_certificates = MakeTestCertificates(s_folder);
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_certificates.ok) << "the openssl command could not make the test certificates";
        m_server = std::make_unique<HttpTestServer>(s_certificates.serverPem, s_certificates.serverKey);
        ASSERT_TRUE(m_server->IsRunning());
        QFile file(s_folder + "/upload.pdf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file object closes when SetUp returns, so the bytes are on disk before a test
        // uploads them.
        file.write("%PDF-1.7 test");
    }
    // The CA file is set through a free function and outlives the fixture; clearing it keeps one
    // test's authority out of the next.
    void TearDown() override { HttpSetCaFile(QString()); }

    // 1 for each of GET, POST, upload and download that succeeded, in that order.
    std::vector<int> RunEveryKind()
    {
        QByteArray out;
        // A braced list is evaluated from left to right, which fixes both the order of the calls
        // and the position of each result.
        return {HttpGet(m_server->Url("/json"), QString(), out, nullptr),
                HttpPostJson(m_server->Url("/post"), "t", "{}", out),
                HttpPostMultipart(m_server->Url("/post"), s_folder + "/upload.pdf", {}, {}, out, nullptr),
                HttpDownloadToFile(m_server->Url("/file?size=5000"), s_folder + "/down.pdf", QString(), nullptr)};
    }

    static inline QString s_folder;
    static inline TestCertificates s_certificates;
    std::unique_ptr<HttpTestServer> m_server;
};
}  // namespace

TEST_F(HttpTlsTest, TrustedTestAuthorityLetsEveryCallThrough)
{
    HttpSetCaFile(s_certificates.caPem);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), RunEveryKind());
    EXPECT_TRUE(QFile::exists(s_folder + "/down.pdf"));
}

TEST_F(HttpTlsTest, UnknownAuthorityIsRefusedByEveryCall)
{
    HttpSetCaFile(QString());  // the system's authorities only
    // The folder is shared by the suite, so a download from another test could still be here and
    // spoil the check below.
    QFile::remove(s_folder + "/down.pdf");
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), RunEveryKind());
    EXPECT_FALSE(QFile::exists(s_folder + "/down.pdf"));
}

TEST_F(HttpTlsTest, AnotherAuthorityIsRefused)
{
    const QString other = QString::fromStdString(orvend::test::MakeScratchDir("tls-other-"));
    // Both authorities carry the same subject name and differ in their keys, so a matching name
    // alone must not be enough.
    const TestCertificates stranger = MakeTestCertificates(other);
    ASSERT_TRUE(stranger.ok);
    HttpSetCaFile(stranger.caPem);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), RunEveryKind());
}
