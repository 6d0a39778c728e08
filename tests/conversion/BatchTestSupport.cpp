#include "BatchTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include "common/TestEnvironment.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "engine/IPD_Creator.h"
#include "common/MainFrameTestSupport.h"

namespace batchtest {

bool WriteTextFile(const QString& path, const QString& tag, int pages)
{
    QList<QStringList> content;
    for (int i = 0; i < pages; ++i)
        content << QStringList{QStringLiteral("%1 page %2").arg(tag).arg(i + 1)};
    return mainframe_test::WriteTextPdf(path, content);
}

bool WriteEncryptedFile(const QString& path, const QString& tag, const QString& password)
{
    const QString plain = path + QStringLiteral(".plain");
    if (!WriteTextFile(plain, tag))
        return false;
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    const QByteArray secret = password.toUtf8();
    const bool ok = document && creator && document->Load(QFile::encodeName(plain).constData(), 0) == 0 &&
                    creator->Attach(document.get(), 0) == 0 &&
                    creator->SetEncryption(PD_ALL_PERMISSIONS, "owner", secret.constData(), PD_CIPHER_AES_256, 32, 1) == 0 &&
                    creator->Save(QFile::encodeName(path).constData(), nullptr, nullptr) == 0;
    document.reset();
    QFile::remove(plain);
    return ok;
}

bool WriteDamagedFile(const QString& path)
{
    QFile file(path);
    const QByteArray junk("%PDF-1.7\nthis is no PDF at all, only a start that looks like one\n");
    return file.open(QIODevice::WriteOnly) && file.write(junk) == junk.size();
}

int PageCount(const QString& path, const QString& password)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return -1;
    if (!password.isEmpty())
        document->SetPassword(password.toUtf8().constData());
    if (document->Load(QFile::encodeName(path).constData(), 0) != 0)
        return -1;
    return document->CountPages();
}

QString MutoolText(const QString& path)
{
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                                            QStringLiteral("-o"), QStringLiteral("-"), path});
    if (!mutool.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(mutool.readAllStandardOutput());
}

bool QpdfAccepts(const QString& path, const QString& password)
{
    QProcess qpdf;
    QStringList arguments{QStringLiteral("--check"), path};
    if (!password.isEmpty())
        arguments.prepend(QStringLiteral("--password=") + password);
    qpdf.start(QStringLiteral("qpdf"), arguments);
    return qpdf.waitForFinished(60000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

void CBatchWorkerFixture::SetUp()
{
    m_loaded = !PDF_IsSDKLoaded() && PDF_LoadSDK(nullptr) == 0;
    m_root = QString::fromStdString(orvend::test::MakeScratchDir("batch-workers"));
    m_in = m_root + "/in";
    m_out = m_root + "/out";
    ASSERT_TRUE(QDir().mkpath(m_in));
    ASSERT_TRUE(QDir().mkpath(m_out));
}

void CBatchWorkerFixture::TearDown()
{
    if (m_loaded)
        PDF_UnLoadSDK();
}

BatchJob CBatchWorkerFixture::Job(const QStringList& files) const
{
    BatchJob job;
    job.files = files;
    job.outputFolder = m_out;
    return job;
}

int CRecordingSink::FinalState(int index) const
{
    int state = -1;
    for (const auto& mark : states)
        if (mark.first == index)
            state = mark.second;
    return state;
}

}  // namespace batchtest
