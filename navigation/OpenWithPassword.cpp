/*
 * Loads the file without a password first and prompts only when the engine asks for one, loading
 * again after each answer.
 */
#include "navigation/OpenWithPassword.h"

#include <QFile>
#include <QFileInfo>

#include "document/model/DocumentServices.h"
#include "engine/IPD_Document.h"

int OpenPdfWithPasswordPrompt(IPD_Document* document, const QString& path, const CDocumentServices& services)
{
    if (!document)
        return PD_LOAD_FILE_ERROR;
    const QByteArray encoded = QFile::encodeName(path);
    int status = document->Load(encoded.constData(), 0);
    // Three wrong answers make four loads in all, and the engine's password status is then
    // returned. A missing prompt counts as cancelled.
    for (int tries = 0; status == PD_LOAD_PASSWORD && tries < 3; ++tries) {
        QString typed;
        if (!services.askPassword ||
            !services.askPassword(CDocumentServices::PasswordKind::Open, QFileInfo(path).fileName(), &typed))
            return -1;
        document->SetPassword(typed.toUtf8().constData());
        status = document->Load(encoded.constData(), 0);
    }
    return status;
}
