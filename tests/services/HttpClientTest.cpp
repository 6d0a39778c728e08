// The HTTP helpers against a real server on 127.0.0.1 (plain HTTP here; HTTPS in HttpTlsTest).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <mutex>
#include <vector>

#include "services/HttpClient.h"
#include "services/HttpMultipartBody.h"
#include "services/TransferObserver.h"
#include "common/TestEnvironment.h"
#include "services/HttpTestServer.h"

namespace {
// Records progress; says "cancel" once it has seen `cancelAfterReports` progress reports
// (0 = from the start, -1 = never).
class RecordingObserver : public ITransferObserver {
public:
    explicit RecordingObserver(int cancelAfterReports = -1) : m_cancelAfter(cancelAfterReports) {}
    // Compares the number of reports so far with the limit. With a limit of 0 the first question
    // is already answered with "cancel"; with 2 the answer changes after the second report.
    int IsCancelled() override
    {
        std::lock_guard lock(m_mutex);
        return m_cancelAfter >= 0 && static_cast<int>(m_progress.size()) >= m_cancelAfter;
    }
    void OnProgress(float percent) override
    {
        std::lock_guard lock(m_mutex);
        m_progress.push_back(percent);
    }
    // Returns a copy made under the lock, so a test can walk through it without holding the mutex.
    std::vector<float> Progress()
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }

private:
    // Guards m_progress, in case reports arrive on another thread than the one reading them.
    std::mutex m_mutex;
    int m_cancelAfter;
    std::vector<float> m_progress;
};

// A file that cannot be opened gives the same empty result as an empty file, so a test that cares
// about the difference must check for existence itself.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failure here ends only this helper, not the
// calling test. The file is closed on return, so its bytes are on hand for an upload that follows.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Byte i is i % 251. As 251 does not divide 65536, the pattern is shifted from one 64 KiB piece to
// the next (byte 65536 is 25, not 0), so lost, repeated or swapped pieces change the content.
QByteArray FilePattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// Equal neighbours are accepted, and so are lists with no or one value. Callers therefore check
// the size as well.
bool Increasing(const std::vector<float>& values)
{
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] < values[i - 1])
            return false;
    }
    return true;
}

// GoogleTest builds a new fixture object for each test, so each has its own server and its request
// count covers that test alone.
class HttpClientTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.IsRunning()); }
    QString Scratch() { return QString::fromStdString(orvend::test::MakeScratchDir("http-")); }

    HttpTestServer m_server;
    // Put into the out parameter before a call that should fail. Finding it afterwards shows that
    // the callee left the text alone, which an empty start value could not tell from clearing it.
    const QByteArray m_untouched = "caller's own text";
};
}  // namespace

TEST_F(HttpClientTest, GetHandsOutJsonBodyAndSendsTheHeader)
{
    QByteArray body = m_untouched;
    EXPECT_EQ(1, HttpGet(m_server.Url("/json"), QStringLiteral("X-Client: orvend"), body, nullptr));
    EXPECT_EQ(R"({"successful":true,"message":"ok","data":{"token":"t"}})", body.toStdString());
    EXPECT_EQ("orvend", m_server.Header("X-Client"));
}

struct GetCase {
    const char* url;  // a path on the test server, or a whole text when it has no leading '/'
    // 1 is a usable JSON reply, 0 a request that failed or a reply that was not accepted, and -1
    // an address that cannot be used at all.
    int expected;
    // What a failure hands out: nothing, or the JSON of a refusal with another status than 200
    // (it holds the service's reason).
    const char* refusal = nullptr;
};

class HttpGetResultTest : public HttpClientTest, public testing::WithParamInterface<GetCase> {};

TEST_P(HttpGetResultTest, ResultAndOutParameter)
{
    const GetCase& c = GetParam();
    const QString url = c.url[0] == '/' ? m_server.Url(c.url) : QString::fromUtf8(c.url);
    // Both functions have the same signature and must meet the same expectations for every row of
    // the table.
    for (auto get : {&HttpGet, &HttpGetWithHeaders}) {
        // Set afresh for each function, so that text from the first call cannot pass for a result
        // of the second.
        QByteArray out = m_untouched;
        EXPECT_EQ(c.expected, get(url, QString(), out, nullptr)) << c.url;
        if (c.expected != 1)
            EXPECT_EQ(c.refusal ? QByteArray(c.refusal) : m_untouched, out) << c.url;
        else
            EXPECT_TRUE(out.startsWith("{\"successful\":true")) << c.url;
    }
}

// The redirect row expects 1, so redirects are followed. The -1 rows cover text that is no
// address, a scheme other than HTTP, and an address without a host.
INSTANTIATE_TEST_SUITE_P(Replies, HttpGetResultTest,
                         testing::Values(GetCase{"/json", 1}, GetCase{"/redirect-json", 1},
                                         GetCase{"/text", 0},  // success but not JSON
                                         GetCase{"/broken-json", 0},  // says JSON, is not
                                         GetCase{"/missing", 0, R"({"successful":false})"},  // status 404
                                         GetCase{"not an address", -1}, GetCase{"ftp://127.0.0.1/x", -1},
                                         GetCase{"http:///nohost", -1}));

TEST_F(HttpClientTest, ReplyUpToTheBoundIsReadWholeAndALongerOneFails)
{
    QByteArray body;
    // The bound is inclusive: a reply of exactly kHttpMaxReplyBytes succeeds, and its closing
    // quote and brace show that the end was not cut off.
    const QString exact = m_server.Url("/sized-json?size=") + QString::number(kHttpMaxReplyBytes);
    ASSERT_EQ(1, HttpGet(exact, QString(), body, nullptr));
    EXPECT_EQ(kHttpMaxReplyBytes, body.size());
    EXPECT_TRUE(body.endsWith("\"}"));

    QByteArray text = m_untouched;
    // This size must stay above kHttpMaxReplyBytes. Raising the constant past 3000000 would turn
    // the expected failure into a success. A reply that is too long is dropped whole, not handed
    // out shortened.
    EXPECT_EQ(0, HttpGetWithHeaders(m_server.Url("/sized-json?size=3000000"), QString(), text, nullptr));
    EXPECT_EQ(m_untouched, text);
}

TEST_F(HttpClientTest, LongJsonWithoutTruncationAtFourKilobytes)
{
    QByteArray text;
    ASSERT_EQ(1, HttpGetWithHeaders(m_server.Url("/sized-json?size=100000"), QString(), text, nullptr));
    EXPECT_EQ(100000, text.size());
}

TEST_F(HttpClientTest, TwoHeaderLinesAreSentAndInjectedLinesRefused)
{
    QByteArray text;
    ASSERT_EQ(1, HttpGetWithHeaders(m_server.Url("/json"), QStringLiteral("X-One: 1\r\nX-Two: 2"), text, nullptr));
    EXPECT_EQ("1", m_server.Header("X-One"));
    EXPECT_EQ("2", m_server.Header("X-Two"));

    // Taken after a request that did arrive, so an unchanged count at the end shows that none of
    // the three calls below reached the server.
    const int before = m_server.LastRequest().count;
    EXPECT_EQ(
        0,
        HttpGetWithHeaders(m_server.Url("/json"), QStringLiteral("X-One: 1\r\nX-Two: 2\r\nX-Evil: 3"), text, nullptr));
    // A bare LF is refused here and a bare CR in the download below, not only the CR LF pair,
    // since a lenient server may take either as the end of a line.
    EXPECT_EQ(0, HttpGet(m_server.Url("/json"), QStringLiteral("X-One: 1\nX-Evil: 3"), text, nullptr));
    EXPECT_EQ(0, HttpDownloadToFile(m_server.Url("/file"), Scratch() + "/f", QStringLiteral("A: b\rC: d"), nullptr));
    EXPECT_EQ(before, m_server.LastRequest().count) << "a refused header must stop the request before it is sent";
}

TEST_F(HttpClientTest, CancelledBeforeStartSendsNothing)
{
    // With a limit of 0 the observer says "cancel" before any progress exists, so the request must
    // not even be sent.
    RecordingObserver cancelled(0);
    QByteArray body = m_untouched;
    EXPECT_EQ(0, HttpGet(m_server.Url("/json"), QString(), body, &cancelled));
    EXPECT_EQ(m_untouched, body);
    EXPECT_EQ(0, m_server.LastRequest().count);
}

TEST_F(HttpClientTest, RefusedConnectionFails)
{
    QString url;
    {
        // This server lives only long enough to supply an address. It is destroyed at the closing
        // brace, so nothing should be listening on its port when the calls below are made.
        HttpTestServer gone;
        url = gone.Url("/json");
    }
    QByteArray out = m_untouched;
    // The address is well formed, so a refused connection gives 0 and not the -1 of an unusable
    // address.
    EXPECT_EQ(0, HttpGet(url, QString(), out, nullptr));
    EXPECT_EQ(0, HttpPostEmptyJson(url, QString(), out));
    EXPECT_EQ(m_untouched, out);
}

TEST_F(HttpClientTest, JsonPostDeclaresUtf8LengthAndSendsItsHeaders)
{
    // The four Chinese characters take three bytes each in UTF-8, so this text has 15 UTF-16 units
    // but 23 bytes. Declaring the length in characters would make the server cut the body short.
    const QString json = QStringLiteral(u"{\"name\":\"加密文档\"}");
    QByteArray reply;
    ASSERT_EQ(1, HttpPostJson(m_server.Url("/post"), QStringLiteral("tok-123"), json, reply));
    EXPECT_EQ(R"({"successful":true,"data":{"code":7}})", reply.toStdString());
    const RecordedRequest request = m_server.LastRequest();
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ(json.toUtf8().toStdString(), request.body);
    EXPECT_EQ(std::to_string(json.toUtf8().size()), m_server.Header("Content-Length"));
    EXPECT_EQ("application/json", m_server.Header("Content-Type"));
    EXPECT_EQ("*/*", m_server.Header("Accept"));
    EXPECT_EQ("no-cache", m_server.Header("Cache-Control"));
    // The token is sent as the whole header value, with no scheme word before it.
    EXPECT_EQ("tok-123", m_server.Header("Authorization"));
}

TEST_F(HttpClientTest, EmptyJsonPostSendsExactlyItsFourBytesWithoutToken)
{
    QByteArray text;
    ASSERT_EQ(1, HttpPostEmptyJson(m_server.Url("/post"), QString(), text));
    // The two braces and the CR LF make four bytes, and the line end belongs to the body.
    EXPECT_EQ("{}\r\n", m_server.LastRequest().body);
    EXPECT_EQ("application/json", m_server.Header("Content-Type"));
    // An empty token leaves the header out altogether; it is not sent with an empty value.
    EXPECT_EQ("<none>", m_server.Header("Authorization"));
}

TEST_F(HttpClientTest, JsonPostFailuresLeaveTheTextAlone)
{
    QByteArray text = m_untouched;
    EXPECT_EQ(0, HttpPostJsonEx(m_server.Url("/post-text"), QString(), "{}", text));  // 200, not JSON
    // Unlike a GET or an upload, a JSON post does not hand out the reply of a refusal.
    EXPECT_EQ(0, HttpPostJsonEx(m_server.Url("/refuse"), QString(), "{}", text));
    // An empty address counts as an ordinary failure here, with 0 and not -1.
    EXPECT_EQ(0, HttpPostJsonEx(QString(), QString(), "{}", text));
    const int before = m_server.LastRequest().count;
    // The token ends up in a header line, so a line break inside it would add a header of its own.
    // It is refused before anything is sent.
    EXPECT_EQ(0, HttpPostJsonEx(m_server.Url("/post"), QStringLiteral("t\r\nX-Evil: 1"), "{}", text));
    EXPECT_EQ(before, m_server.LastRequest().count);
    EXPECT_EQ(m_untouched, text);
}

TEST_F(HttpClientTest, UploadSendsFieldsAsHeadersAndPartsThenTheFile)
{
    const QString folder = Scratch();
    const QString path = folder + "/report.docx";
    WriteAll(path, "DOCX-BYTES");
    QByteArray text;
    // Names and values are paired by position: key goes with a/b.docx and policy with p1. Each
    // pair is sent twice, as a request header and as a form part ahead of the file.
    ASSERT_EQ(1, HttpPostMultipart(m_server.Url("/post"), path, {"key", "policy"}, {"a/b.docx", "p1"}, text, nullptr));
    EXPECT_TRUE(text.contains("\"code\":7"));
    const std::vector<RecordedPart> expected = {{"key", "", "", "a/b.docx"},
                                                {"policy", "", "", "p1"},
                                                {"file", "report.docx", "application/docx", "DOCX-BYTES"}};
    EXPECT_EQ(expected, m_server.LastRequest().parts);
    // The declared length is that of the exact layout: parts after the first begin with CR LF.
    const std::string layout =
        "------OrvEdt_OCRPOST\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\na/b.docx"
        "\r\n------OrvEdt_OCRPOST\r\nContent-Disposition: form-data; name=\"policy\"\r\n\r\np1"
        "\r\n------OrvEdt_OCRPOST\r\nContent-Disposition: form-data; name=\"file\"; filename=\"report.docx\"\r\n"
        "Content-Type: application/docx\r\n\r\nDOCX-BYTES"
        "\r\n------OrvEdt_OCRPOST--\r\n";
    // Only the length of the layout is compared, which catches a missing or extra line break that
    // a parser might forgive. The content of the parts is checked above.
    EXPECT_EQ(std::to_string(layout.size()), m_server.Header("Content-Length"));
    // The boundary declared here starts with four dashes. Each delimiter line in the body puts two
    // more in front, which makes the six seen in the layout, and the closing one also ends with
    // two.
    EXPECT_EQ("multipart/form-data; boundary=----OrvEdt_OCRPOST", m_server.Header("Content-Type"));
    EXPECT_EQ("a/b.docx", m_server.Header("key"));
    EXPECT_EQ("p1", m_server.Header("policy"));
}

TEST_F(HttpClientTest, UploadWithUnevenFieldListsSendsOnlyTheFile)
{
    const QString path = Scratch() + "/scan";
    WriteAll(path, "PDF");
    QByteArray text;
    // Two names and one value cannot be paired, so both are dropped, even the one that has a
    // value. The upload itself still succeeds.
    ASSERT_EQ(1, HttpPostMultipart(m_server.Url("/post"), path, {"key", "policy"}, {"only one"}, text, nullptr));
    // A name without an extension is sent as application/pdf.
    const std::vector<RecordedPart> expected = {{"file", "scan", "application/pdf", "PDF"}};
    EXPECT_EQ(expected, m_server.LastRequest().parts);
    EXPECT_EQ("<none>", m_server.Header("key"));
}

TEST_F(HttpClientTest, UploadFileNameAndContentTypeRules)
{
    EXPECT_EQ("report.docx", CHttpMultipartBody::UploadFileName("/home/u/report.docx"));
    // The name is taken from behind the last slash, but only if that slash is not the first
    // character. A bare name and a file directly under the root both fall back to the fixed name.
    EXPECT_EQ("Unknow.pdf", CHttpMultipartBody::UploadFileName("report.docx"));
    EXPECT_EQ("Unknow.pdf", CHttpMultipartBody::UploadFileName("/report.docx"));
    EXPECT_EQ("application/docx", CHttpMultipartBody::UploadContentType("report.docx"));
    EXPECT_EQ("application/pdf", CHttpMultipartBody::UploadContentType("README"));
    // A leading dot does not start an extension, so a hidden file gets the same type as one
    // without any.
    EXPECT_EQ("application/pdf", CHttpMultipartBody::UploadContentType(".hidden"));
    // Quote, CR and LF are percent-encoded, because a raw quote would end the quoted parameter and
    // a raw line break would end the header line.
    EXPECT_EQ("a%22b%0D%0Ac.pdf", CHttpMultipartBody::QuotedParameter("a\"b\r\nc.pdf").toStdString());
}

TEST_F(HttpClientTest, UploadRefusalsAndInjections)
{
    const QString path = Scratch() + "/a.pdf";
    WriteAll(path, "PDF");
    QByteArray text = m_untouched;
    EXPECT_EQ(0, HttpPostMultipart(m_server.Url("/refuse"), path, {}, {}, text, nullptr));
    EXPECT_EQ("<Error>denied</Error>", text.toStdString()) << "a refusal's reply is handed out";

    text = m_untouched;
    // Here the status is a success but the body is not JSON. That fails too, yet the text stays
    // untouched, whereas the refusal above handed out its reply.
    EXPECT_EQ(0, HttpPostMultipart(m_server.Url("/post-text"), path, {}, {}, text, nullptr));
    EXPECT_EQ(m_untouched, text);

    const int before = m_server.LastRequest().count;
    // A missing file and a line break in a field value are both found before the request goes out,
    // so the count does not move.
    EXPECT_EQ(0, HttpPostMultipart(m_server.Url("/post"), path + ".missing", {}, {}, text, nullptr));
    EXPECT_EQ(0, HttpPostMultipart(m_server.Url("/post"), path, {"key"}, {"v\r\nX-Evil: 1"}, text, nullptr));
    EXPECT_EQ(before, m_server.LastRequest().count);
}

TEST_F(HttpClientTest, UploadReportsProgressPerPieceAndStopsWhenCancelled)
{
    const QString path = Scratch() + "/big.pdf";
    // 300000 bytes are four full pieces of 65536 and a last one of 37856, hence five progress
    // reports.
    WriteAll(path, FilePattern(300000));
    RecordingObserver observer;
    QByteArray text;
    ASSERT_EQ(1, HttpPostMultipart(m_server.Url("/post"), path, {}, {}, text, &observer));
    const std::vector<float> progress = observer.Progress();
    ASSERT_EQ(5u, progress.size());  // five 64 KiB pieces
    EXPECT_TRUE(Increasing(progress));
    EXPECT_FLOAT_EQ(100.0f, progress.back());
    ASSERT_EQ(1u, m_server.LastRequest().parts.size());
    EXPECT_EQ(FilePattern(300000).toStdString(), m_server.LastRequest().parts[0].content);

    // Says "cancel" once two pieces are reported, that is after 131072 of the 300000 bytes.
    // Exactly two reports show that no further piece was sent after that.
    RecordingObserver cancelling(2);
    const int before = m_server.LastRequest().count;
    EXPECT_EQ(0, HttpPostMultipart(m_server.Url("/post"), path, {}, {}, text, &cancelling));
    EXPECT_EQ(2u, cancelling.Progress().size());
    EXPECT_EQ(before, m_server.LastRequest().count) << "the server never got a complete request";
}

TEST_F(HttpClientTest, DownloadWritesTheWholeFileWithProgress)
{
    const QString path = Scratch() + "/out.pdf";
    RecordingObserver observer;
    ASSERT_EQ(1, HttpDownloadToFile(m_server.Url("/file?size=300000"), path, QStringLiteral("X-Token: k"), &observer));
    EXPECT_EQ(FilePattern(300000), ReadAll(path));
    EXPECT_EQ("k", m_server.Header("X-Token"));
    const std::vector<float> progress = observer.Progress();
    // Only a lower limit is checked, because the number of reports depends on how the data arrives
    // from the network.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_TRUE(Increasing(progress));
    EXPECT_FLOAT_EQ(100.0f, progress.back());
}

TEST_F(HttpClientTest, DownloadWithoutLengthReportsOnlyTheFinalHundred)
{
    const QString path = Scratch() + "/out.pdf";
    RecordingObserver observer;
    // With length=0 the reply does not announce its size, so no percentage can be worked out on
    // the way and 100 is reported once at the end.
    ASSERT_EQ(1, HttpDownloadToFile(m_server.Url("/file?size=200000&length=0"), path, QString(), &observer));
    EXPECT_EQ(200000, ReadAll(path).size());
    EXPECT_EQ(std::vector<float>{100.0f}, observer.Progress());
}

TEST_F(HttpClientTest, CancelledOrFailedDownloadLeavesNoFileAndKeepsAnOldOne)
{
    const QString folder = Scratch();
    // Cancels after the first report. The reply is large and slowed down so that the cancellation
    // falls in the middle of the transfer.
    RecordingObserver cancelling(1);
    EXPECT_EQ(
        0,
        HttpDownloadToFile(m_server.Url("/file?size=4000000&delay=20"), folder + "/new.pdf", QString(), &cancelling));
    EXPECT_FALSE(QFile::exists(folder + "/new.pdf"));

    WriteAll(folder + "/old.pdf", "OLD");
    // A failed download must not touch the file already at the target, so the target may only be
    // replaced once the new content is complete.
    EXPECT_EQ(0, HttpDownloadToFile(m_server.Url("/missing"), folder + "/old.pdf", QString(), nullptr));
    EXPECT_EQ("OLD", ReadAll(folder + "/old.pdf"));
    // The folder has now seen a cancelled and a failed download, so this listing covers what
    // either might have left behind.
    EXPECT_EQ(QStringList{"old.pdf"}, QDir(folder).entryList(QDir::Files)) << "no temporary file is left";

    // Missing target folders are not created; the download fails instead.
    EXPECT_EQ(0, HttpDownloadToFile(m_server.Url("/file"), folder + "/no/such/folder/x.pdf", QString(), nullptr));
}

TEST(HttpTextConversion, StopsAtTheFirstZeroAndKeepsEmptyEmpty)
{
    EXPECT_TRUE(Utf8ToWide(QByteArray()).isEmpty());
    EXPECT_TRUE(WideToUtf8(QString()).isEmpty());
    // The length of 5 is passed so that the zero and the bytes behind it really get into the
    // array. Without it QByteArray itself would stop at the zero and the conversion would not be
    // tested.
    EXPECT_EQ(QStringLiteral(u"ab"), Utf8ToWide(QByteArray("ab\0cd", 5)));
    EXPECT_EQ(QStringLiteral(u"宋体"), Utf8ToWide(WideToUtf8(QStringLiteral(u"宋体"))));
    EXPECT_EQ(QByteArray("x"), WideToUtf8(QStringLiteral("x") + QChar(0) + QStringLiteral("y")));
}

TEST(HttpMacAddress, IsAnAdapterOfThisMachineInUpperCaseWithDashes)
{
    // The machine's own adapters, as the kernel lists them: every one but loopback with a real
    // hardware address.
    QStringList adapters;
    // This folder exists on Linux only. Its entries are links to directories, which QDir::Dirs
    // includes.
    for (const QFileInfo& entry :
         QDir(QStringLiteral("/sys/class/net")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == QLatin1String("lo"))
            continue;
        QFile file(entry.filePath() + QStringLiteral("/address"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString address = QString::fromLatin1(file.readAll()).trimmed();
        // Six pairs of hex digits and five colons make 17 characters. That leaves out interfaces
        // with no address or one of another length.
        if (address.size() == 17 && address != QLatin1String("00:00:00:00:00:00"))
            adapters << address.toUpper().replace(u':', u'-');
    }
    const QString address = GetMacAddress();
    // With no suitable adapter, as in some containers, the function must return an empty string
    // and not a made-up address.
    if (adapters.isEmpty()) {
        EXPECT_TRUE(address.isEmpty()) << address.toStdString();
    } else {
        // Any of the listed adapters will do, because the test does not fix which one is picked on
        // a machine with several.
        EXPECT_TRUE(adapters.contains(address))
            << address.toStdString() << " not in " << adapters.join(u' ').toStdString();
        EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2}-){5}[0-9A-F]{2}$").match(address).hasMatch());
    }
}
