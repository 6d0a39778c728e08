// The client of the service's older converter interface (the start page's queue) and the queue's
// progress: what the form carries and what it never carries, where requests may go, how replies
// are read, and that a download never replaces a file. The service misbehaves here, so a
// loopback stand-in answers; the queue against the real service is in StartPageQueueTest.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

#include "common/TestEnvironment.h"
#include "conversion/InstallIdentifier.h"
#include "conversion/QueueConverter.h"
#include "home/StartPageProgress.h"
#include "services/AppSettings.h"
#include "services/HttpClient.h"
#include "tests/home/LegacyConverterStandIn.h"

namespace {

QString ScratchDir(const char* name)
{
    return QString::fromStdString(orvend::test::MakeScratchDir(name));
}

// Returns the path so that a file can be made and named in one expression.
QString WriteWhole(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    return path;
}

QByteArray ReadWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FilesInFolder(const QString& folder)
{
    // Hidden files are listed too, so a leftover temporary file with a dot name would show up.
    // Sorting by name makes the list comparable as a whole.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString Api(const CLegacyConverterStandIn& stand, const char* host = "127.0.0.1")
{
    return stand.Site(host) + QStringLiteral("/orvend-api");
}

}  // namespace

TEST(QueueProgress, StagesShareTheBarWithoutDividingByZeroOrPassingItsEnd)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Stage 1 starts at 31 and spans 40: 50 percent gives 51, and 99.9 percent gives 70.96, cut
    // down to 70. Stage 2 starts at 71 and is at 86 halfway, a span of 30, so its end would be 101
    // and has to be held at 100. Percentages outside 0 to 100 are clamped, NaN and infinity count
    // as the start of the stage, and an unknown stage such as 7 gives 0.
    const struct {
        int stage;
        double percent;
        int position;
    } cases[] = {
        {0, 0, 0},    {1, 0, 31},  {2, 0, 71},  // no division by a zero share
        {0, 50, 15},  {1, 50, 51}, {2, 50, 86},
        {0, 100, 30}, {1, 100, 71}, {2, 100, 100},  // the download's end is the bar's end, not past it
        {2, 150, 100}, {1, 99.9, 70}, {0, -20, 0}, {2, nan, 71}, {2, INFINITY, 71}, {7, 50, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStartPageProgress::PositionFor(c.stage, c.percent), c.position) << c.stage << " " << c.percent;
    CStartPageProgress progress;
    // OnProgress carries only a percentage, so the stage must be set first for it to land in the
    // right part of the bar.
    progress.SetStage(CStartPageProgress::kDownload);
    progress.OnProgress(100.0f);
    EXPECT_EQ(progress.GetPos(), CStartPageProgress::kUpper);
    EXPECT_EQ(progress.IsCancelled(), 0);
    progress.Cancel();
    EXPECT_EQ(progress.IsCancelled(), 1);
}

TEST(QueueConverter, TheFormNamesTheInstallationNotTheMachineAndCarriesNoPassword)
{
    // Drops any stored identifier, so the one read back below was made and saved during this test.
    CAppSettings().DeleteSection(QStringLiteral("Online"));
    CLegacyConverterStandIn stand;
    const QString pdf = WriteWhole(ScratchDir("queue-form") + "/letter.pdf", "%PDF-1.4 letter\n");
    CQueueConverter converter(Api(stand));
    ASSERT_TRUE(converter.HasService());
    // The two uploads complement each other: this one has a token and no languages, the next has
    // languages and no token. An empty value must leave its field out of the form altogether.
    EXPECT_EQ(converter.UploadFile(pdf, CQueueConverter::kWord, QString(), QStringLiteral("tok"), nullptr).outcome,
              CQueueConverter::kUploaded);
    EXPECT_EQ(converter.UploadFile(pdf, CQueueConverter::kOcr, QStringLiteral("French,"), QString(), nullptr).outcome,
              CQueueConverter::kUploaded);
    const auto word = stand.RequestsTo("pdf2word");
    const auto ocr = stand.RequestsTo("ocr2pdf");
    ASSERT_EQ(word.size(), 1u);
    ASSERT_EQ(ocr.size(), 1u);
    const std::string stored = CAppSettings().GetString("Online", "InstallId").toStdString();
    ASSERT_FALSE(stored.empty()) << "the identifier is kept in the settings";
    // The whole field map is compared, so any additional field, a password included, would fail
    // here.
    EXPECT_EQ(word[0].fields, (std::map<std::string, std::string>{{"identifier", stored}, {"token", "tok"}}));
    EXPECT_EQ(ocr[0].fields, (std::map<std::string, std::string>{{"identifier", stored}, {"languages", "French,"}}));
    EXPECT_EQ(word[0].fileName, "letter.pdf");
    const QString mac = GetMacAddress();
    // A machine may report no hardware address, in which case there is nothing to compare.
    // Otherwise the identifier must differ from it in either letter case.
    EXPECT_TRUE(mac.isEmpty() || QString::fromStdString(stored).compare(mac, Qt::CaseInsensitive) != 0);
    EXPECT_EQ(InstallIdentifier().toStdString(), stored) << "one identifier per installation";
}

// The token and the file go to the configured service only: plain http is taken on this
// machine's loopback name only, so a stand-in answering on 127.0.0.2 never hears from us.
TEST(QueueConverter, NoRequestLeavesForAnAddressThatIsNotTheServicesOwn)
{
    CLegacyConverterStandIn stand("0.0.0.0");
    const QString pdf = WriteWhole(ScratchDir("queue-where") + "/letter.pdf", "%PDF-1.4 letter\n");
    // The second name merely begins with "localhost"; a prefix match would wrongly let it through.
    for (const char* host : {"127.0.0.2", "localhost.localdomain"}) {
        CQueueConverter converter(Api(stand, host));
        EXPECT_FALSE(converter.HasService()) << host;
        EXPECT_NE(converter.UploadFile(pdf, CQueueConverter::kWord, QString(), QStringLiteral("tok"), nullptr).outcome,
                  CQueueConverter::kUploaded);
        EXPECT_NE(converter.PollResult(QStringLiteral("k"), QStringLiteral("tok"), nullptr).outcome,
                  CQueueConverter::kPollDone);
        EXPECT_FALSE(converter.Download(QStringLiteral("k"), QStringLiteral("tok"), QFileInfo(pdf).absolutePath() + "/x.docx",
                                        nullptr));
    }
    // Checked after both hosts and all three calls, so one stray request of any kind fails the
    // test.
    EXPECT_TRUE(stand.Requests().empty());
}

// The form and the "token" header are for the service alone: a redirect to another site is not
// followed (libcurl would send both there), and the request fails.
TEST(QueueConverter, RedirectsElsewhereAreNotFollowed)
{
    CLegacyConverterStandIn elsewhere;
    CLegacyConverterStandIn stand;
    const std::string away = elsewhere.Site().toStdString();
    const auto redirect = [away](const httplib::Request& req, httplib::Response& res) {
        // Status 307 makes a following client repeat the same method and body, so an upload would
        // post its form again at the other site.
        res.status = 307;
        std::string query;
        for (const auto& [name, value] : req.params)
            query += (query.empty() ? "?" : "&") + name + "=" + value;
        res.set_header("Location", away + req.path + query);
    };
    stand.upload = redirect;
    stand.result = redirect;
    stand.download = redirect;
    CQueueConverter converter(Api(stand));
    const QString folder = ScratchDir("queue-redirect");
    const QString pdf = WriteWhole(folder + "/letter.pdf", "%PDF-1.4 letter\n");
    EXPECT_NE(converter.UploadFile(pdf, CQueueConverter::kWord, QString(), QStringLiteral("tok"), nullptr).outcome,
              CQueueConverter::kUploaded);
    EXPECT_NE(converter.PollResult(QStringLiteral("k"), QStringLiteral("tok"), nullptr).outcome, CQueueConverter::kPollDone);
    EXPECT_FALSE(converter.Download(QStringLiteral("k"), QStringLiteral("tok"), folder + "/x.docx", nullptr));
    // One request for each call: a refused redirect is not retried.
    EXPECT_EQ(stand.Requests().size(), 3u);
    EXPECT_TRUE(elsewhere.Requests().empty()) << "the token went elsewhere";
    // Only the source file remains, so the failed download left neither a target nor a partial
    // file.
    EXPECT_EQ(FilesInFolder(folder), QStringList{"letter.pdf"});
}

TEST(QueueConverter, QueryValuesAreEncodedAndTheTokenTravelsInItsHeader)
{
    CLegacyConverterStandIn stand;
    CQueueConverter converter(Api(stand));
    // Left unencoded, "&" would turn deleteAfter=1 into a parameter of its own, "+" would read as
    // a space and "#" would cut off the rest.
    const QString key = QStringLiteral("a&deleteAfter=1 b+c#d-9");
    EXPECT_EQ(converter.PollResult(key, QStringLiteral("tok"), nullptr).outcome, CQueueConverter::kPollDone);
    const QString folder = ScratchDir("queue-query");
    ASSERT_TRUE(converter.Download(key, QString(), folder + "/x.docx", nullptr));
    const auto polls = stand.RequestsTo("result");
    const auto downloads = stand.RequestsTo("download");
    ASSERT_EQ(polls.size(), 1u);
    ASSERT_EQ(downloads.size(), 1u);
    // Comparing all parameters shows both that the key arrived as one value and that the token is
    // not in the query.
    EXPECT_EQ(polls[0].params, (std::multimap<std::string, std::string>{{"signature", key.toStdString()}}));
    EXPECT_EQ(polls[0].tokenHeader, "tok");
    // The texts are compared literally, "Unknow" included, so changing what the client sends means
    // changing them here too.
    EXPECT_EQ(downloads[0].params, (std::multimap<std::string, std::string>{
                                       {"deleteAfter", "0"}, {"fileName", "Unknow"}, {"signature", key.toStdString()}}));
    EXPECT_EQ(downloads[0].tokenHeader, "<none>") << "no token, no header";
}

TEST(QueueConverter, RepliesAreReadByTheirStatusAndAnythingElseIsNoSuccess)
{
    CLegacyConverterStandIn stand;
    CQueueConverter converter(Api(stand));
    const QString pdf = WriteWhole(ScratchDir("queue-replies") + "/letter.pdf", "%PDF-1.4 letter\n");
    // The number in the JSON body decides, not the HTTP status: 401 inside a 200 reply is a
    // refusal. Success needs the number 1, not the text "1", and a data object with the signature.
    // An unknown number is a bad reply. A page that is not JSON is a bad reply with status 502 but
    // a failure with status 200.
    const struct {
        const char* body;
        const char* type;
        int status;
        CQueueConverter::UploadOutcome outcome;
    } uploads[] = {
        {R"({"status":1,"data":{"signature":"s","timeStamp":"9"}})", "application/json", 200, CQueueConverter::kUploaded},
        {R"({"status":1})", "application/json", 200, CQueueConverter::kUploadBadReply},
        {R"({"status":1,"data":"s"})", "application/json", 200, CQueueConverter::kUploadBadReply},
        {R"({"status":"1","data":{"signature":"s"}})", "application/json", 200, CQueueConverter::kUploadBadReply},
        {R"({"status":7})", "application/json", 200, CQueueConverter::kUploadBadReply},
        {R"({"status":401})", "application/json", 200, CQueueConverter::kUploadRefused},
        {R"({"status":403,"message":"no"})", "application/json", 403, CQueueConverter::kUploadRefused},
        {R"({"status":413})", "application/json", 413, CQueueConverter::kUploadFailed},
        {"<html>busy</html>", "text/html", 502, CQueueConverter::kUploadBadReply},
        {"<html>hello</html>", "text/html", 200, CQueueConverter::kUploadFailed},
    };
    for (const auto& c : uploads) {
        // The handler refers to the current row, so each round installs a new one before it sends
        // a request.
        stand.upload = [&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, c.type);
        };
        const CQueueConverter::Upload upload = converter.UploadFile(pdf, CQueueConverter::kWord, QString(), QString(), nullptr);
        EXPECT_EQ(upload.outcome, c.outcome) << c.body;
        if (c.outcome == CQueueConverter::kUploaded) {
            // The key for polling joins signature and time stamp with a hyphen: "s" and "9" give
            // "s-9".
            EXPECT_EQ(upload.pollKey, QStringLiteral("s-9"));
        }
    }
    // A finished poll takes over the signature from its data object, here "next". In every other
    // row the key that was asked with comes back, so the caller can go on with poll.key whatever
    // the outcome. Status 2 means still running, 0 and 3 mean failed, and a body that is not JSON
    // counts as no answer.
    const struct {
        const char* body;
        const char* type;
        CQueueConverter::PollOutcome outcome;
        const char* key;
    } polls[] = {
        {R"({"status":1,"data":{"signature":"next"}})", "application/json", CQueueConverter::kPollDone, "next"},
        {R"({"status":1,"data":"next"})", "application/json", CQueueConverter::kPollDone, "first-1"},
        {R"({"status":2})", "application/json", CQueueConverter::kPollRunning, "first-1"},
        {R"({"status":3,"message":"cannot"})", "application/json", CQueueConverter::kPollFailed, "first-1"},
        {R"({"status":0})", "application/json", CQueueConverter::kPollFailed, "first-1"},
        {R"({"status":403})", "application/json", CQueueConverter::kPollRefused, "first-1"},
        {R"({"status":9})", "application/json", CQueueConverter::kPollBadReply, "first-1"},
        {R"({"data":{}})", "application/json", CQueueConverter::kPollBadReply, "first-1"},
        {"not json", "text/plain", CQueueConverter::kPollNoAnswer, "first-1"},
    };
    for (const auto& c : polls) {
        stand.result = [&c](const httplib::Request&, httplib::Response& res) { res.set_content(c.body, c.type); };
        // Each round asks with the same key, so a changed key can only come from that row's reply.
        const CQueueConverter::Poll poll = converter.PollResult(QStringLiteral("first-1"), QString(), nullptr);
        EXPECT_EQ(poll.outcome, c.outcome) << c.body;
        EXPECT_EQ(poll.key.toStdString(), c.key) << c.body;
    }
}

TEST(QueueConverter, ADownloadMakesANewFileAndLeavesNothingWhenItFails)
{
    CLegacyConverterStandIn stand;
    CQueueConverter converter(Api(stand));
    const QString folder = ScratchDir("queue-download");
    const QString mine = WriteWhole(folder + "/a.docx", "my own work");
    // The target exists already, so the call fails before any request is made and the file keeps
    // its content.
    EXPECT_FALSE(converter.Download(QStringLiteral("a"), QString(), mine, nullptr));
    EXPECT_EQ(ReadWhole(mine), QByteArray("my own work"));
    EXPECT_TRUE(stand.RequestsTo("download").empty()) << "a taken name is not even asked for";

    // The error reply has a body of its own, which must not end up saved as b.docx.
    stand.download = [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content(R"({"status":404})", "application/json");
    };
    EXPECT_FALSE(converter.Download(QStringLiteral("b"), QString(), folder + "/b.docx", nullptr));
    // The listing includes hidden files, so a partial download under a temporary name would be
    // caught as well.
    EXPECT_EQ(FilesInFolder(folder), QStringList{"a.docx"});
}
