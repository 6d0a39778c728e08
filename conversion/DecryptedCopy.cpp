#include "conversion/DecryptedCopy.h"

#include <QFile>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

CDecryptedCopy::Result CDecryptedCopy::Make(const QString& path, const QString& password, const QString& target)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return kNotWritten;
    const QByteArray file = QFile::encodeName(path);
    int status = document->Load(file.constData(), 0);
    if (status != PD_LOAD_PASSWORD)
        return kNotNeeded;  // open as it is, or damaged: the service says which
    if (password.isEmpty())
        return kWrongPassword;
    document->SetPassword(password.toUtf8().constData());
    status = document->Load(file.constData(), 0);
    if (status != PD_LOAD_OK)
        return kWrongPassword;
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    if (!creator || creator->Attach(document.get(), 0) != 0)
        return kNotWritten;
    creator->ClearSecurity();
    const QByteArray out = QFile::encodeName(target);
    return creator->Save(out.constData(), nullptr, nullptr) == PD_SAVE_OK ? kMade : kNotWritten;
}
