// The cloud document client against a real orvend-service on loopback (and, where the service
// itself must misbehave, a loopback stand-in): list past one page, upload, new version, download,
// removal, and what it refuses.
#include <gtest/gtest.h>

#include "home/CloudFileRecord.h"
#include "home/FileListStore.h"
#include "common/ServiceProcess.h"
#include "services/AppSettings.h"
#include "services/TransferObserver.h"
#include "common/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

using orvend::test::ServiceProcess;

namespace {

QString Scratch(const char* name)
{
    return QString::fromStdString(orvend::test::MakeScratchDir(name));
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // Truncation makes a second write to the same path replace the content, which the new-version
    // test relies on. A short write counts as failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CloudClient : public testing::Test {
protected:
    // The order matters: the service must be running before its address is known, and the address
    // must be in the environment before a store sends anything. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_service.Start());
        qputenv("ORVEND_SERVICE_ADDRESS", QByteArray::fromStdString(m_service.Base()));
        const Json::Value session = m_service.SignInWithCode("cloud@example.org");
        ASSERT_TRUE(session.isObject());
        m_token = QString::fromStdString(session["token"].asString());
        // Records of local copies live in the settings and outlast a test, so those of an earlier
        // run are dropped first.
        CAppSettings().DeleteSection(QStringLiteral("CloudFile"));
    }
    ServiceProcess m_service;
    QString m_token;
};

TEST_F(CloudClient, UploadNewVersionDownloadAndRemove)
{
    const QString folder = Scratch("cloud-roundtrip");
    const QString local = folder + "/Report.pdf";
    ASSERT_TRUE(WriteFile(local, QByteArray("%PDF-1.4 first content\n")));
    CFileListStore store;
    QString key;
    // The transfer calls return 1 for success and 0 for failure. A finished upload also enters the
    // document in this store's own list and records the uploaded file as the local copy of its id,
    // without a reload.
    ASSERT_EQ(store.UploadToCloud(local, QString(), m_token, &key, nullptr), 1);
    ASSERT_EQ(store.GetCloudFileCount(), 1);
    const QString id = store.GetCloudFileId(0);
    EXPECT_EQ(store.GetCloudFileName(0), QStringLiteral("Report.pdf"));
    EXPECT_EQ(store.GetCloudFileMd5(0), FileMd5Text(local));
    EXPECT_EQ(store.GetCloudCopyPath(id), local);

    // A second store starts with no list in memory, so the id and digest it shows must have come
    // from the service.
    CFileListStore listed;
    ASSERT_EQ(listed.LoadCloudFiles(m_token), 1);
    EXPECT_EQ(listed.GetCloudFileId(0), id);
    EXPECT_EQ(listed.GetCloudFileMd5(0), FileMd5Text(local));

    ASSERT_TRUE(WriteFile(local, QByteArray("%PDF-1.4 second content, longer\n")));
    // A new version keeps the id: the reload below still finds one document, now with the digest
    // of the second content.
    ASSERT_EQ(listed.UpdateCloudFile(local, QString(), id, m_token, nullptr), 1);
    ASSERT_EQ(listed.LoadCloudFiles(m_token), 1);
    EXPECT_EQ(listed.GetCloudFileMd5(0), FileMd5Text(local));

    const QString copy = Scratch("cloud-fresh") + "/Report.pdf";
    ASSERT_EQ(listed.DownloadCloudFile(copy, id, m_token, nullptr), 1);
    EXPECT_EQ(ReadFile(copy), ReadFile(local));
    // The download goes to a different folder, and the record for this id moves from the uploaded
    // file to the new copy.
    EXPECT_EQ(listed.GetCloudCopyPath(id), copy);

    ASSERT_EQ(listed.RemoveCloudFile(id, m_token), 1);
    // The entry leaves the list in memory at once; the reload after it shows that the service
    // dropped the document too.
    EXPECT_EQ(listed.GetCloudFileCount(), 0);
    EXPECT_EQ(listed.LoadCloudFiles(m_token), 0);
    EXPECT_TRUE(QFile::exists(copy));  // the local copy stays
}

// The service hands out at most 200 documents a page: the list asks for every page.
TEST_F(CloudClient, MoreThanOnePageIsListed)
{
    // With 200 to a page, 250 documents need a second page of 50.
    for (int i = 0; i < 250; ++i)
        ASSERT_FALSE(m_service.UploadDocument(m_token.toStdString(), "doc" + std::to_string(i) + ".pdf", "x").empty());
    CFileListStore store;
    EXPECT_EQ(store.LoadCloudFiles(m_token), 250);
    QStringList names;
    for (int i = 0; i < store.GetCloudFileCount(); ++i)
        names << store.GetCloudFileName(i);
    // The count alone could hide a page fetched twice; 250 distinct names cannot.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 250);
}

// An id is one query value: "#" or "&" in it cannot make it address another document.
TEST_F(CloudClient, IdsAreOneQueryValue)
{
    const std::string id = m_service.UploadDocument(m_token.toStdString(), "keep.pdf", "keep");
    ASSERT_FALSE(id.empty());
    CFileListStore store;
    const QString target = Scratch("cloud-ids") + "/x.pdf";
    // For an id of 5 the values are "5#x" and "5&id=5". Sent unencoded, the first would lose its
    // tail as a fragment and the second would carry a plain id=5, so both could reach the real
    // document. Encoded, each is one value that matches no document.
    for (const QString& hostile : {QString::fromStdString(id) + "#x", QString::fromStdString(id) + "&id=" + QString::fromStdString(id)}) {
        EXPECT_EQ(store.RemoveCloudFile(hostile, m_token), 0) << hostile.toStdString();
        EXPECT_EQ(store.DownloadCloudFile(target, hostile, m_token, nullptr), 0);
    }
    EXPECT_EQ(store.LoadCloudFiles(m_token), 1);
    EXPECT_FALSE(QFile::exists(target));
}

struct Cancelling : ITransferObserver {
    // Asks for the stop from the very first query, so no transfer using this observer can finish.
    int IsCancelled() override { return 1; }
    void OnProgress(float) override {}
};

TEST_F(CloudClient, ACancelledDownloadLeavesNoFileAndNoRecord)
{
    // 4 << 20 is 4194304 bytes.
    const std::string id = m_service.UploadDocument(m_token.toStdString(), "big.pdf", std::string(4 << 20, 'b'));
    ASSERT_FALSE(id.empty());
    const QString target = Scratch("cloud-cancel") + "/big.pdf";
    Cancelling cancel;
    CFileListStore store;
    EXPECT_EQ(store.DownloadCloudFile(target, QString::fromStdString(id), m_token, &cancel), 0);
    EXPECT_FALSE(QFile::exists(target));
    // The copy is recorded only for a completed download; a record without its file would point at
    // nothing.
    EXPECT_FALSE(store.HasCloudCopy(QString::fromStdString(id)));
    // An empty id is refused as well, here without any observer.
    EXPECT_EQ(store.DownloadCloudFile(target, QString(), m_token, nullptr), 0);
}

// A service whose replies name another site: neither the content nor a download goes there.
TEST(CloudClientAddresses, AddressesOffTheServiceSiteAreRefused)
{
    httplib::Server stand;
    // Handlers run on the server's threads while the test thread reads the count, hence the
    // atomic.
    std::atomic<int> posted{0};
    const int port = stand.bind_to_any_port("127.0.0.1");
    // The port is chosen by the system, so addresses can be built only after binding. The other
    // site is this same server under the name localhost: a client that went there would get an
    // answer, and the checks below would notice.
    const std::string elsewhere = "http://localhost:" + std::to_string(port);
    stand.Get("/orvend-api/api/file/downloadUrl", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"successful\":true,\"data\":\"" + elsewhere + "/evil\"}", "application/json");
    });
    stand.Get("/evil", [](const httplib::Request&, httplib::Response& res) { res.set_content("evil", "text/plain"); });
    stand.Post("/orvend-api/api/file/oss/token", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"successful\":true,\"data\":{\"host\":\"" + elsewhere +
                            "/store\",\"key\":\"k\",\"policy\":\"p\",\"signature\":\"s\",\"callback\":\"c\","
                            "\"ossaccessKeyId\":\"a\"}}",
                        "application/json");
    });
    stand.Post("/store", [&](const httplib::Request&, httplib::Response& res) {
        ++posted;
        res.set_content("{\"object\":\"k\"}", "application/json");
    });
    // listen_after_bind blocks until the server stops, so it gets its own thread, and the loop
    // waits until requests can be answered.
    std::thread serving([&] { stand.listen_after_bind(); });
    while (!stand.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    qputenv("ORVEND_SERVICE_ADDRESS", QByteArray("http://127.0.0.1:") + QByteArray::number(port));

    const QString folder = Scratch("cloud-elsewhere");
    ASSERT_TRUE(WriteFile(folder + "/secret.pdf", "secret"));
    CFileListStore store;
    QString key;
    // An upload first fetches a form naming the host to post to; the refusal has to come before
    // the content is posted, so the counter stays at 0.
    EXPECT_EQ(store.UploadToCloud(folder + "/secret.pdf", QString(), QStringLiteral("t"), &key, nullptr), 0);
    EXPECT_EQ(posted.load(), 0);
    EXPECT_EQ(store.DownloadCloudFile(folder + "/got.pdf", QStringLiteral("1"), QStringLiteral("t"), nullptr), 0);
    EXPECT_FALSE(QFile::exists(folder + "/got.pdf"));
    // Stopping comes before joining, or join would wait forever. Both come before the locals that
    // the handlers hold by reference go away.
    stand.stop();
    serving.join();
}

TEST(CloudRecordTexts, SizesTimesNamesAndDigests)
{
    // Below 1024 bytes the text is a whole "1 KB"; from there on it has two decimals: 1572864 /
    // 1048576 = 1.5 gives "1.50 MB".
    EXPECT_EQ(CloudSizeText(1023), QStringLiteral("1 KB"));
    EXPECT_EQ(CloudSizeText(1024), QStringLiteral("1.00 KB"));
    EXPECT_EQ(CloudSizeText(1572864), QStringLiteral("1.50 MB"));
    EXPECT_EQ(ParseCloudTime(QStringLiteral("2024-03-05 07:08:09")),
              QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // Only a space between date and time is accepted; the form with a "T" gives an invalid time.
    EXPECT_FALSE(ParseCloudTime(QStringLiteral("2024-03-05T07:08:09")).isValid());
    // Both kinds of slash end a folder part, and only the last part is kept. Leading spaces and
    // dots are dropped, characters such as ":" and line breaks become "_", and a name with nothing
    // left becomes "document.pdf".
    const std::pair<const char*, const char*> names[] = {
        {"../../x.pdf", "x.pdf"}, {"..\\..\\y.pdf", "y.pdf"}, {"..", "document.pdf"}, {"", "document.pdf"},
        {"a:b?.pdf", "a_b_.pdf"}, {"  .hidden.pdf", "hidden.pdf"}, {"line\nbreak.pdf", "line_break.pdf"},
        {"Report.pdf", "Report.pdf"}};
    for (const auto& [given, safe] : names)
        EXPECT_EQ(SafeCloudFileName(QString::fromUtf8(given)), QString::fromUtf8(safe)) << given;
    // 32 digits with leading zeros, read in pieces.
    const QString file = Scratch("md5") + "/f.bin";
    QByteArray bytes(3 << 20, 'z');
    ASSERT_TRUE(WriteFile(file, bytes));
    EXPECT_EQ(FileMd5Text(file), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    // A missing file gives an empty text, not the digest of zero bytes.
    EXPECT_EQ(FileMd5Text(file + ".missing"), QString());
}

}  // namespace
