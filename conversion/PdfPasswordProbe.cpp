#include "conversion/PdfPasswordProbe.h"

#include <QFile>
#include <QFileInfo>

#include "engine/EngineRef.h"
#include "security/PasswordPromptDlg.h"

namespace PdfPasswordProbe {

namespace {

constexpr int kTries = 3;

}  // namespace

Probe ProbePdf(QWidget* owner, const QString& path)
{
    EngineRef<IPD_Document> probe(PDSDK_NewDocument());
    if (!probe)
        return {Probe::kDamaged, QString()};
    const QByteArray file = QFile::encodeName(path);
    const int first = probe->Load(file.constData(), 0);
    if (first != PD_LOAD_PASSWORD)
        return {first == PD_LOAD_OK && probe->CountPages() > 0 ? Probe::kOpens : Probe::kDamaged, QString()};
    for (int attempt = 0; attempt < kTries; ++attempt) {
        CPasswordPromptDlg prompt(owner);
        prompt.SetTexts(QFileInfo(path).fileName(), QString(), QString());
        if (prompt.DoModal() != CPasswordPromptDlg::IDOK)
            return {Probe::kRefused, QString()};
        // The typed text reaches the engine as UTF-8, whatever its characters.
        probe->SetPassword(prompt.m_password.toUtf8().constData());
        const int status = probe->Load(file.constData(), 0);
        if (status == PD_LOAD_OK)
            return {probe->CountPages() > 0 ? Probe::kOpens : Probe::kDamaged, prompt.m_password};
        if (status != PD_LOAD_PASSWORD)
            return {Probe::kDamaged, QString()};
    }
    return {Probe::kRefused, QString()};
}

}  // namespace PdfPasswordProbe
