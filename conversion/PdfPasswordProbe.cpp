#include "conversion/PdfPasswordProbe.h"

#include <QFile>
#include <QFileInfo>

#include "engine/EngineRef.h"
#include "security/PasswordPromptDlg.h"

namespace PdfPasswordProbe {

namespace {

constexpr int kTries = 3;

}  // namespace

QString AskPdfPassword(QWidget* owner, const QString& path)
{
    EngineRef<IPD_Document> probe(PDSDK_NewDocument());
    if (!probe)
        return QString();
    const QByteArray file = QFile::encodeName(path);
    if (probe->Load(file.constData(), 0) != PD_LOAD_PASSWORD)
        return QString();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        CPasswordPromptDlg prompt(owner);
        prompt.SetTexts(QFileInfo(path).fileName(), QString(), QString());
        if (prompt.DoModal() != CPasswordPromptDlg::IDOK)
            return QString();
        // The typed text reaches the engine as UTF-8, whatever its characters.
        probe->SetPassword(prompt.m_password.toUtf8().constData());
        const int status = probe->Load(file.constData(), 0);
        if (status == PD_LOAD_OK)
            return prompt.m_password;
        if (status != PD_LOAD_PASSWORD)
            return QString();
    }
    return QString();
}

}  // namespace PdfPasswordProbe
