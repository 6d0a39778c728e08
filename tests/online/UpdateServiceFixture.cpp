/*
 * Runs the service binary as a child process over a scratch folder and rewrites the files there
 * that make up an offer. Start creates data/updates, launches the process and learns its port from
 * a file; only then is the address put into the environment. Offer and OfferNotes write into the
 * folder that Start has made, so they have to come after it.
 */
#include "UpdateServiceFixture.h"

#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QThread>

CUpdateService::CUpdateService() : m_folder(QString::fromStdString(orvend::test::MakeScratchDir("update-svc"))) {}

CUpdateService::~CUpdateService() {
    // The variable belongs to the whole test process; left set, it would point later code at a
    // service that is gone.
    qunsetenv("ORVEND_SERVICE_ADDRESS");
    m_process.terminate();
    m_process.waitForFinished();
}

bool CUpdateService::Start() {
    QDir().mkpath(m_folder + QStringLiteral("/data/updates"));
    m_process.setProgram(QStringLiteral(ORVEND_BINARY_DIR "/orvend-service"));
    // Port 0 lets the system pick a free port, so the real number is known only from the port
    // file.
    m_process.setArguments({"--data", m_folder + "/data", "--listen", "127.0.0.1:0", "--port-file",
                            m_folder + "/port", "--log-file", m_folder + "/log"});
    m_process.start();
    if (!m_process.waitForStarted())
        return false;
    // The service writes its port once it listens; the wait ends with the file, not a clock.
    while (m_port == 0 && m_process.state() == QProcess::Running) {
        QFile file(m_folder + "/port");
        if (file.open(QIODevice::ReadOnly))
            m_port = file.readAll().trimmed().toInt();
        if (m_port == 0)
            QThread::msleep(10);
    }
    if (m_port > 0)
        qputenv("ORVEND_SERVICE_ADDRESS", Site().toUtf8());
    return m_port > 0;
}

QString CUpdateService::Site() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void CUpdateService::Offer(const QString& version, const QByteArray& installer, const QString& name,
                           const QString& notes0, const QString& notes6) {
    ReplaceInstaller(installer, name);
    QFile ini(m_folder + QStringLiteral("/data/updates/release.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // All arguments are filled in during one pass, so a %1 inside the notes stays plain text.
    ini.write(QStringLiteral("[SetupInfo]\nVersion=%1\ninstaller=%2\n[Setup_desc]\n0=%3\n6=%4\n")
                  .arg(version, name, notes0, notes6)
                  .toUtf8());
}

void CUpdateService::OfferNotes(const QString& version, const QByteArray& installer, const QStringList& notes) {
    // Written under the default name, which has to match the setup.bin in the description below.
    ReplaceInstaller(installer);
    QFile ini(m_folder + QStringLiteral("/data/updates/release.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(QStringLiteral("[SetupInfo]\nVersion=%1\ninstaller=setup.bin\n[Setup_desc]\n%2\n")
                  .arg(version, notes.join(u'\n'))
                  .toUtf8());
}

void CUpdateService::ReplaceInstaller(const QByteArray& bytes, const QString& name) {
    QFile file(m_folder + QStringLiteral("/data/updates/") + name);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

QByteArray PatternBytes(int size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The i / 251 term breaks the period of 256 bytes: with seed 0, byte 0 is 0 and byte 256 is 1.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251 + seed) & 0xff);
    return bytes;
}
