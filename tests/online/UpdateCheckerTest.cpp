// The update check and the installer download against a real orvend-service on loopback.
#include "online/UpdateChecker.h"
#include "online/UpdateVersion.h"

#include "UpdateServiceFixture.h"
#include "common/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks how versions are ordered, which release descriptions are accepted, how an installer is
// downloaded and verified, and which file name it gets. The version and description tests work on
// plain values. The download tests offer a release on the fixture's service, take a CUpdateInfo
// from a check and hand it to DownloadInstaller. Offer has to come before the check, and the info
// then pins the address, size and digest, so a test can swap the served bytes afterwards and see
// how the download ends.
TEST(UpdateVersion, ComparesComponentsAsNumbersAndRefusesUnreadableVersions) {
    struct Case {
        const char* offered;
        const char* installed;
        bool newer;
    } cases[] = {
        {"2.10", "2.9", true},
        {"2.9", "2.10", false},
        {"2.10.0.0001", "2.9.0.0001", true},
        {"2.1.0.0042", "2.1.0.0042", false},
        {"2.1.1.0001", "2.1.0.0042", true},
        {"2.0.9.9999", "2.1.0.0042", false},
        {"2.1", "2.1.0.0", false},
        {"2.1.0.1", "2.1", true},
        {"", "2.1.0.0042", false},
        {"  ", "2.1.0.0042", false},
        {"abc", "2.1.0.0042", false},
        {"2..1", "2.1.0.0042", false},
        {"3.0-beta", "2.1.0.0042", false},
        {"3.0", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateVersion::IsNewer(QString::fromLatin1(c.offered), QString::fromLatin1(c.installed)), c.newer)
            << c.offered << " against " << c.installed;
}

TEST(UpdateDescription, AnInstallerThatCannotBeCheckedOrFetchedSafelyIsNotOffered) {
    // A SHA-256 digest is 64 hex digits; the row with left(63) is one short and must be refused.
    const QString sha(64, u'a');
    struct Case {
        QString url;
        QString sha256;
        QString size;
        bool offered;
    } cases[] = {
        {QStringLiteral("https://downloads.example.org/setup.bin"), sha, QStringLiteral("10"), true},
        {QStringLiteral("http://127.0.0.1:8080/setup.bin"), sha, QStringLiteral("10"), true},
        {QStringLiteral("http://downloads.example.org/setup.bin"), sha, QStringLiteral("10"), false},
        {QStringLiteral("ftp://downloads.example.org/setup.bin"), sha, QStringLiteral("10"), false},
        {QStringLiteral("/pdf/setup.bin"), sha, QStringLiteral("10"), false},
        {QStringLiteral("https://downloads.example.org/setup.bin"), QString(), QStringLiteral("10"), false},
        {QStringLiteral("https://downloads.example.org/setup.bin"), sha.left(63), QStringLiteral("10"), false},
        {QStringLiteral("https://downloads.example.org/setup.bin"), sha, QString(), false},
        {QStringLiteral("https://downloads.example.org/setup.bin"), sha, QStringLiteral("0"), false},
    };
    // Each later row changes one field of the first, accepted one, so that field alone decides the
    // result. Plain http passes for the loopback address and is refused for another host.
    for (const Case& c : cases) {
        // Version 9.0 is above the installed 2.1.0.0042, so no row is refused for its version. An
        // empty QString leaves the key in the text with nothing after the equals sign.
        const QString text = QStringLiteral("[SetupInfo]\r\nfileurl=%1\r\nsha256=%2\r\nVersion=9.0\r\nsize=%3\r\n")
                                 .arg(c.url, c.sha256, c.size);
        CUpdateInfo info;
        EXPECT_EQ(CUpdateChecker::ReadDescription(text.toUtf8(), QStringLiteral("2.1.0.0042"), &info), c.offered)
            << c.url.toStdString() << " " << c.sha256.size() << " " << c.size.toStdString();
    }
}

// Gives each test its own running service and scratch folder. A failed assertion in SetUp keeps
// the test body from running.
class UpdateCheckerService : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_service.Start());
        m_folder = QString::fromStdString(orvend::test::MakeScratchDir("update-dl"));
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot also counts.
    QStringList FolderFiles() const {
        return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The default installed version is below the 2.10 and 3.0 that the tests offer. A failed check
    // is only recorded, since ASSERT_TRUE cannot be used in a function that returns a value, and
    // the test goes on with the info as it is.
    CUpdateInfo Checked(const QString& installed = QStringLiteral("2.9.0.0001")) {
        CUpdateInfo info;
        std::atomic<bool> cancel{false};
        EXPECT_TRUE(CUpdateChecker(installed).CheckForUpdate(&info, cancel));
        return info;
    }

    CUpdateService m_service;
    QString m_folder;
};

TEST_F(UpdateCheckerService, TheOfferedReleaseIsReadDownloadedAndVerified) {
    const QByteArray installer = PatternBytes(300000);
    m_service.Offer(QStringLiteral("2.10"), installer, QStringLiteral("setup.bin"), QStringLiteral("Notes"),
                    QStringLiteral("Chinese notes"));
    const CUpdateInfo info = Checked();
    EXPECT_EQ(info.version, QStringLiteral("2.10"));
    EXPECT_EQ(info.size, QString::number(installer.size()));
    EXPECT_EQ(info.sha256, QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(info.notes.at(0), QStringLiteral("Notes"));
    EXPECT_EQ(info.notes.at(6), QStringLiteral("Chinese notes"));

    QList<std::pair<qint64, qint64>> reports;
    std::atomic<bool> cancel{false};
    QString saved;
    // The installed version may be empty here, as the address, size and digest to hold the
    // download to come from info.
    const UpdateDownload result = CUpdateChecker(QString()).DownloadInstaller(
        info, m_folder, [&](qint64 received, qint64 total) { reports.append({received, total}); }, cancel, &saved);
    ASSERT_EQ(result, UpdateDownload::Verified);
    EXPECT_EQ(saved, QDir(m_folder).absoluteFilePath(QStringLiteral("setup.bin")));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), installer);
    ASSERT_FALSE(reports.isEmpty());
    // The last report must be the full count, 300000 of 300000.
    EXPECT_EQ(reports.last(), std::make_pair(qint64(installer.size()), qint64(installer.size())));
    // The installer must be the only file, with no partial download left beside it.
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("setup.bin")});
}

TEST_F(UpdateCheckerService, NoNewerReleaseIsNoUpdate) {
    m_service.Offer(QStringLiteral("2.9"), PatternBytes(100));
    CUpdateInfo info;
    std::atomic<bool> cancel{false};
    EXPECT_FALSE(CUpdateChecker(QStringLiteral("2.10.0.0001")).CheckForUpdate(&info, cancel));
    EXPECT_FALSE(CUpdateChecker(QStringLiteral("2.9.0.0")).CheckForUpdate(&info, cancel));
    EXPECT_TRUE(info.version.isEmpty());
}

TEST_F(UpdateCheckerService, ATamperedInstallerIsRefusedAndLeavesNoFile) {
    const QByteArray installer = PatternBytes(200000);
    m_service.Offer(QStringLiteral("3.0"), installer);
    // Taken before the swap, so it holds the digest of the untouched bytes.
    const CUpdateInfo info = Checked();
    QByteArray tampered = installer;
    // The XOR always changes the byte and keeps the length at 200000, so only the digest can tell
    // the two apart.
    tampered[1000] = static_cast<char>(tampered[1000] ^ 0x55);
    m_service.ReplaceInstaller(tampered);
    std::atomic<bool> cancel{false};
    EXPECT_EQ(CUpdateChecker(QString()).DownloadInstaller(info, m_folder, {}, cancel, nullptr), UpdateDownload::Mismatch);
    EXPECT_TRUE(FolderFiles().isEmpty()) << FolderFiles().join(u',').toStdString();
}

TEST_F(UpdateCheckerService, AReplyOfAnotherSizeFailsAndLeavesNoFile) {
    const QByteArray installer = PatternBytes(50000);
    m_service.Offer(QStringLiteral("3.0"), installer);
    CUpdateInfo info = Checked();
    std::atomic<bool> cancel{false};
    // The file on the server is shorter than announced: the reply ends early.
    m_service.ReplaceInstaller(installer.left(20000));
    // Only 20000 of the 50000 announced bytes arrive, which counts as a failed transfer and not as
    // a mismatch.
    EXPECT_EQ(CUpdateChecker(QString()).DownloadInstaller(info, m_folder, {}, cancel, nullptr), UpdateDownload::Failed);
    EXPECT_TRUE(FolderFiles().isEmpty());
    // Longer than announced: refused as soon as it passes the size.
    m_service.ReplaceInstaller(installer + installer);
    // The first 50000 bytes are exactly the announced installer, so cutting the reply at that size
    // would wrongly verify it.
    EXPECT_EQ(CUpdateChecker(QString()).DownloadInstaller(info, m_folder, {}, cancel, nullptr),
              UpdateDownload::Mismatch);
    EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST_F(UpdateCheckerService, AnErrorPageIsNotAnInstallerEvenWhenItsDigestMatches) {
    m_service.Offer(QStringLiteral("3.0"), PatternBytes(100));
    CUpdateInfo info = Checked();
    // The service answers 404 with this text for an installer it does not offer.
    const QByteArray page("no such installer\n");
    info.fileUrl = m_service.Site() + QStringLiteral("/pdf/api/version/pc/Update/download/other.bin");
    // Size (18 bytes) and digest are set to those of the error text, so only the reply's status is
    // left to make the download fail.
    info.size = QString::number(page.size());
    info.sha256 = QString::fromLatin1(QCryptographicHash::hash(page, QCryptographicHash::Sha256).toHex());
    std::atomic<bool> cancel{false};
    EXPECT_EQ(CUpdateChecker(QString()).DownloadInstaller(info, m_folder, {}, cancel, nullptr), UpdateDownload::Failed);
    EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST_F(UpdateCheckerService, ACancelledDownloadStopsAndLeavesNoFile) {
    // 8 MiB, so that the first progress report comes well before the end of the transfer.
    const QByteArray installer = PatternBytes(8 * 1024 * 1024);
    m_service.Offer(QStringLiteral("3.0"), installer);
    const CUpdateInfo info = Checked();
    std::atomic<bool> cancel{false};
    qint64 seen = 0;
    // The user cancels once the first bytes have arrived.
    const UpdateDownload result = CUpdateChecker(QString()).DownloadInstaller(
        info, m_folder, [&](qint64 received, qint64) { seen = received; cancel = true; }, cancel, nullptr);
    EXPECT_EQ(result, UpdateDownload::Cancelled);
    // Each report overwrites seen, so this shows that the last one came before the whole installer
    // had arrived.
    EXPECT_LT(seen, installer.size());
    EXPECT_TRUE(FolderFiles().isEmpty()) << FolderFiles().join(u',').toStdString();
}

TEST_F(UpdateCheckerService, AnInstallerNameFromTheAddressCannotLeaveTheFolder) {
    CUpdateInfo info;
    info.version = QStringLiteral("3.0");
    // The last part of these addresses is empty, starts with a dot, holds an encoded line break or
    // is a parent reference. Each gives way to a name built from the version, here ending in 3.0.
    for (const char* url : {"https://example.org/a/", "https://example.org/a/.profile", "https://example.org/a/x%0Ay",
                            "https://example.org/a/.."}) {
        info.fileUrl = QString::fromLatin1(url);
        const QString name = CUpdateChecker::InstallerFileName(info);
        EXPECT_FALSE(name.contains(u'/') || name.startsWith(u'.') || name.contains(u'\n')) << url;
        EXPECT_EQ(name, QStringLiteral("OrvendPDF-setup-3.0")) << url << " " << name.toStdString();
    }
    // Encoded separators are decoded and resolved by the address, never kept in the name.
    info.fileUrl = QStringLiteral("https://example.org/a/%2E%2E%2F%2E%2E%2Fevil");
    // %2E is a dot and %2F a slash, so the address ends in ../../evil once decoded. Only the
    // absence of a slash is required, not a certain name.
    EXPECT_FALSE(CUpdateChecker::InstallerFileName(info).contains(u'/'));
    info.fileUrl = QStringLiteral("https://example.org/a/OrvendPDF-3.0.deb");
    // An ordinary file name is kept as it is.
    EXPECT_EQ(CUpdateChecker::InstallerFileName(info), QStringLiteral("OrvendPDF-3.0.deb"));
}

} // namespace
