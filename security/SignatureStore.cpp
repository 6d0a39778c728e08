#include "security/SignatureStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "services/LangService.h"

namespace {

QString Message(unsigned id, const QString& detail)
{
    return LangText(id).arg(QDir::toNativeSeparators(detail));
}

// A file name of the folder reserved for the new signature: hidden, and no store name.
QString ReserveTemporaryName(const QString& folder)
{
    QTemporaryFile file(folder + QStringLiteral("/.new-signature-XXXXXX.pdf"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

bool WriteDocument(IPD_Document* document, const QString& path)
{
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    if (!creator || creator->Attach(document, PD_CREATE_REMOVE_UNUSED | PD_CREATE_COMPRESS) != 0)
        return false;
    const QByteArray target = QFile::encodeName(path);
    return creator->Save(target.constData(), nullptr, nullptr) == PD_SAVE_OK;
}

// The written file opens and holds one page.
bool ReadsBack(const QString& path)
{
    EngineRef<IPD_Document> check(PDSDK_NewDocument());
    const QByteArray name = QFile::encodeName(path);
    return check && check->Load(name.constData(), 0) == 0 && check->CountPages() == 1;
}

// Makes room for a new 1.pdf: 5.pdf goes, 4 … 1 move one number up. False at the first failure.
bool Rotate(const QString& folder)
{
    for (int n = CSignatureStore::kSlots; n >= 1; --n) {
        const QString path = CSignatureStore::SlotPath(folder, n);
        if (!QFileInfo(path).isFile())
            continue;
        const bool ok = n == CSignatureStore::kSlots ? QFile::remove(path)
                                                     : QFile::rename(path, CSignatureStore::SlotPath(folder, n + 1));
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

QString CSignatureStore::Folder(QString* error)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = base.isEmpty() ? QString() : base + QStringLiteral("/OrvendPDF/PlaceSign");
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        if (error)
            *error = Message(65313, folder);
        return QString();
    }
    return folder;
}

QString CSignatureStore::SlotPath(const QString& folder, int n)
{
    return folder + QStringLiteral("/%1.pdf").arg(n);
}

QList<QString> CSignatureStore::Slots(const QString& folder)
{
    QList<QString> slots;
    for (int n = 1; n <= kSlots; ++n) {
        const QString path = folder.isEmpty() ? QString() : SlotPath(folder, n);
        slots << (!path.isEmpty() && QFileInfo(path).isFile() ? path : QString());
    }
    return slots;
}

int CSignatureStore::Count(const QString& folder)
{
    int count = 0;
    for (const QString& path : Slots(folder))
        count += path.isEmpty() ? 0 : 1;
    return count;
}

QString CSignatureStore::StoreDocument(IPD_Document* document, QString* error)
{
    QString problem;
    const QString folder = Folder(&problem);
    QString result;
    if (!folder.isEmpty()) {
        const QString temporary = ReserveTemporaryName(folder);
        if (temporary.isEmpty() || !document || !WriteDocument(document, temporary) || !ReadsBack(temporary)) {
            problem = Message(65314, folder);
        } else if (!Rotate(folder) || !QFile::rename(temporary, SlotPath(folder, 1))) {
            problem = Message(65315, folder);
        } else {
            result = SlotPath(folder, 1);
        }
        if (!temporary.isEmpty() && result.isEmpty())
            QFile::remove(temporary);
    }
    if (error)
        *error = problem;
    return result;
}

QString CSignatureStore::StorePicture(const QImage& picture, QString* error)
{
    if (picture.isNull()) {
        if (error)
            *error = LangText(65316);
        return QString();
    }
    // Removed when it goes out of scope, whatever happens below.
    QTemporaryFile file;
    if (!WritePrivatePicture(picture, &file)) {
        if (error)
            *error = Message(65314, file.fileName());
        return QString();
    }
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    EngineRef<IPD_Signer> signer(PDSDK_CreateSigner());
    const QByteArray path = QFile::encodeName(file.fileName());
    if (!document || !signer || signer->ImageToDocument(path.constData(), document.get()) != 0) {
        if (error)
            *error = LangText(65316);
        return QString();
    }
    return StoreDocument(document.get(), error);
}

bool CSignatureStore::WritePrivatePicture(const QImage& picture, QTemporaryFile* file)
{
    file->setFileTemplate(QDir::tempPath() + QStringLiteral("/orvend-signature-XXXXXX.png"));
    // QTemporaryFile creates the file with O_EXCL for its owner alone; the permissions are set
    // again in case the umask or the platform widened them.
    if (!file->open() || !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (!picture.save(file, "PNG") || !file->flush())
        return false;
    file->close();
    return true;
}
