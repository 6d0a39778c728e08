#include "online/UpdateChecker.h"

#include "online/UpdateVersion.h"
#include "services/HttpTransfer.h"
#include "services/TransferObserver.h"
#include "services/WebServiceAddress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace {

const char* const kDescriptionPath = "/pdf/api/version/pc/Update/ini";

// Lets a transfer see the caller's cancel flag.
class CancelFlagObserver : public ITransferObserver {
public:
    explicit CancelFlagObserver(const std::atomic<bool>& cancel) : m_cancel(cancel) {}
    int IsCancelled() override { return m_cancel ? 1 : 0; }
    // Progress is counted in bytes by the body sink, which knows the expected size.
    void OnProgress(float) override {}

private:
    const std::atomic<bool>& m_cancel;
};

// "section/key" -> value of an INI text; later keys win, as with any INI reader.
QHash<QString, QString> ReadIni(const QByteArray& text) {
    QHash<QString, QString> values;
    QString section;
    for (QString line : QString::fromUtf8(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            values.insert(section + u'/' + line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return values;
}

bool IsSha256Hex(const QString& text) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(text).hasMatch();
}

qint64 DeclaredSize(const CUpdateInfo& info) {
    bool ok = false;
    const qint64 size = info.size.toLongLong(&ok);
    return ok && size > 0 ? size : -1;
}

} // namespace

bool CUpdateChecker::ReadDescription(const QByteArray& text, const QString& installed, CUpdateInfo* info) {
    const QHash<QString, QString> ini = ReadIni(text);
    CUpdateInfo read;
    read.fileUrl = ini.value(QStringLiteral("SetupInfo/fileurl"));
    read.md5 = ini.value(QStringLiteral("SetupInfo/md5"));
    read.sha256 = ini.value(QStringLiteral("SetupInfo/sha256")).toLower();
    read.version = ini.value(QStringLiteral("SetupInfo/Version"));
    read.size = ini.value(QStringLiteral("SetupInfo/size"));
    const QString notesSection = QStringLiteral("Setup_desc/");
    for (auto entry = ini.cbegin(); entry != ini.cend(); ++entry) {
        bool isLanguage = false;
        const int language = entry.key().startsWith(notesSection)
                                 ? entry.key().mid(notesSection.size()).toInt(&isLanguage)
                                 : 0;
        if (isLanguage && language >= 0)
            read.notes[language] = entry.value();
    }
    // An installer that cannot be checked is not offered at all.
    if (!IsUsableServiceAddress(read.fileUrl) || !IsSha256Hex(read.sha256) || DeclaredSize(read) < 0)
        return false;
    if (!UpdateVersion::IsNewer(read.version, installed))
        return false;
    *info = read;
    return true;
}

bool CUpdateChecker::CheckForUpdate(CUpdateInfo* info, const std::atomic<bool>& cancel) {
    const QString site = WebServiceSite();
    if (site.isEmpty() || cancel)
        return false;
    CancelFlagObserver observer(cancel);
    CHttpTransfer transfer(&observer);
    if (!transfer.IsValid() || !transfer.SetUrl(site + QLatin1String(kDescriptionPath)))
        return false;
    // A description that did not arrive whole with 200 (an error page, a cut reply) is no offer.
    if (transfer.Perform() != CURLE_OK || transfer.Status() != 200)
        return false;
    return ReadDescription(transfer.Body(), m_installed, info);
}

QString CUpdateChecker::InstallerFileName(const CUpdateInfo& info) {
    const QString name = QUrl(info.fileUrl).fileName();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._ -]{0,120}$"));
    if (plain.match(name).hasMatch() && !name.endsWith(u'.'))
        return name;
    QString version = info.version;
    version.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
    return QStringLiteral("OrvendPDF-setup-%1").arg(version.isEmpty() ? QStringLiteral("new") : version);
}

UpdateDownload CUpdateChecker::DownloadInstaller(const CUpdateInfo& info, const QString& folder,
                                                 const Progress& progress, const std::atomic<bool>& cancel,
                                                 QString* savedPath) {
    const qint64 expected = DeclaredSize(info);
    if (!IsUsableServiceAddress(info.fileUrl) || !IsSha256Hex(info.sha256) || expected < 0 ||
        !QDir().mkpath(folder))
        return UpdateDownload::Failed;
    const QString target = QDir(folder).filePath(InstallerFileName(info));
    // The bytes go to a temporary file that becomes the installer only once verified; a
    // cancelled, failed or mismatching download leaves nothing behind.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return UpdateDownload::Failed;
    CancelFlagObserver observer(cancel);
    CHttpTransfer transfer(&observer);
    if (!transfer.IsValid() || !transfer.SetUrl(info.fileUrl))
        return UpdateDownload::Failed;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    qint64 received = 0;
    bool tooLong = false;
    transfer.SetBodySink([&](const char* data, std::size_t size) {
        received += static_cast<qint64>(size);
        if (received > expected) {
            tooLong = true;
            return false;
        }
        sha.addData(QByteArrayView(data, static_cast<qsizetype>(size)));
        if (file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
            return false;
        if (progress)
            progress(received, expected);
        return true;
    });
    const CURLcode result = transfer.Perform();
    if (cancel || result == CURLE_ABORTED_BY_CALLBACK) {
        file.cancelWriting();
        return UpdateDownload::Cancelled;
    }
    // More bytes than announced is not the installer described.
    if (tooLong && transfer.Status() == 200) {
        file.cancelWriting();
        return UpdateDownload::Mismatch;
    }
    // A short reply ends the transfer with an error or too few bytes; either is a failure.
    if (result != CURLE_OK || transfer.Status() != 200 || received != expected) {
        file.cancelWriting();
        return UpdateDownload::Failed;
    }
    if (QString::fromLatin1(sha.result().toHex()) != info.sha256.toLower()) {
        file.cancelWriting();
        return UpdateDownload::Mismatch;
    }
    if (!file.commit())
        return UpdateDownload::Failed;
    if (savedPath)
        *savedPath = QFileInfo(target).absoluteFilePath();
    return UpdateDownload::Verified;
}
