#include "conversion/tools/CompressPDFDlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "conversion/ConversionTexts.h"
#include "conversion/tools/ConversionMessages.h"
#include "conversion/tools/ProgressResultWidgets.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "services/InterfaceLocale.h"
#include "services/LangService.h"
#include "uikit/FilePathStatic.h"

namespace {

// Hands the optimiser's percentages to the dialog and its cancel flag to the optimiser.
class CompressProgress : public IPD_OptimizeProgress {
public:
    CompressProgress(QPointer<CCompressPDFDlg> dialog, const std::atomic<bool>& cancel,
                     std::function<void(QPointer<CCompressPDFDlg>, int)> post)
        : m_dialog(std::move(dialog)), m_cancel(cancel), m_post(std::move(post))
    {
    }
    bool OnProgress(int percent) override
    {
        m_post(m_dialog, percent);
        return !m_cancel;
    }

private:
    QPointer<CCompressPDFDlg> m_dialog;
    const std::atomic<bool>& m_cancel;
    std::function<void(QPointer<CCompressPDFDlg>, int)> m_post;
};

}  // namespace

CCompressPDFDlg::CCompressPDFDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(conversion_text::kCompressCaption));
    const CProgressResultWidgets w = CProgressResultWidgets::Build(this);
    m_progress = w.progress;
    m_percent = w.percent;
    m_resultText = w.result;
    m_path = w.path;
    m_open = w.open;
    m_cancel = w.cancel;
    connect(m_path, &CFilePathStatic::clicked, this, [this] { OpenFolder(); });
    connect(m_open, &QPushButton::clicked, this, &CCompressPDFDlg::OnOpenFile);
    connect(m_cancel, &QPushButton::clicked, this, &CCompressPDFDlg::reject);
}

CCompressPDFDlg::~CCompressPDFDlg()
{
    m_worker.Cancel();
    m_worker.Wait();
}

QString CCompressPDFDlg::CompressFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                           QStringLiteral("/OrvendPDF Compressed"));
}

QString CCompressPDFDlg::OutputPathFor(const QString& source, const QString& folder)
{
    const int slash = source.lastIndexOf(u'/');
    QString name = QStringLiteral("Compressed.pdf");
    if (slash > 0 && slash + 1 < source.size()) {
        name = source.mid(slash + 1);
        const int dot = name.lastIndexOf(u'.');
        if (dot > 0)
            name.insert(dot, QStringLiteral("_Compressed"));
    }
    QString output = folder + u'/' + name;
    // A source without an extension inside the folder would be its own output: the copy must
    // never replace the file it is made from.
    if (QFileInfo(output).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        output += QStringLiteral("_Compressed");
    return output;
}

int CCompressPDFDlg::DoModal()
{
    if (m_source.isEmpty())
        return QDialog::Rejected;
    const QString folder = CompressFolder();
    if (!QDir().mkpath(folder)) {
        ConversionMessages::FolderNotMade(parentWidget(), folder);
        return QDialog::Rejected;
    }
    m_outputPath = OutputPathFor(m_source, folder);
    if (!ConfirmOutput())
        return QDialog::Rejected;
    SetState(Compressing);
    QPointer<CCompressPDFDlg> self(this);
    const QByteArray source = QFile::encodeName(m_source);
    const QByteArray output = QFile::encodeName(m_outputPath);
    const QByteArray password = m_password;
    const std::atomic<bool>& cancel = m_worker.CancelFlag();
    m_worker.Start([self, source, output, password, &cancel] {
        CompressProgress progress(self, cancel, [](QPointer<CCompressPDFDlg> dialog, int percent) {
            PostTo(dialog, [percent](CCompressPDFDlg* d) { d->SetProgress(percent); });
        });
        int result = PD_OPTIMIZE_ENGINE;
        if (EngineRef<IPD_Optimizer> optimizer{PDSDK_NewOptimizer()}) {
            result = optimizer->Optimize(source.constData(), password.isEmpty() ? nullptr : password.constData(),
                                         output.constData(), PD_OPTIMIZE_MAXIMUM, &progress);
        }
        PostTo(self, [result](CCompressPDFDlg* dialog) { dialog->OnCompressDone(result); });
    });
    const int answer = exec();
    m_worker.Wait();
    return answer;
}

// A copy made earlier (perhaps open in a tab) is replaced only when the user says so; "keep both"
// writes the new copy under the first free "name (n).ext".
bool CCompressPDFDlg::ConfirmOutput()
{
    if (!QFileInfo::exists(m_outputPath))
        return true;
    switch (ConversionMessages::AskReplace(parentWidget(), LangText(conversion_text::kOutputsExist),
                                           {QDir::toNativeSeparators(m_outputPath)}, true)) {
    case ConversionMessages::Replace: return true;
    case ConversionMessages::KeepBoth: m_outputPath = FreeOutputPath(m_outputPath, m_source); return true;
    case ConversionMessages::Stop: break;
    }
    return false;
}

QString CCompressPDFDlg::FreeOutputPath(const QString& taken, const QString& source)
{
    const QFileInfo info(taken);
    const QString stem = info.completeBaseName(), suffix = info.suffix();
    const QString from = QFileInfo(source).absoluteFilePath();
    for (int n = 1;; ++n) {
        const QString name = suffix.isEmpty() ? QStringLiteral("%1 (%2)").arg(info.fileName()).arg(n)
                                              : QStringLiteral("%1 (%2).%3").arg(stem).arg(n).arg(suffix);
        const QString candidate = info.dir().filePath(name);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink() &&
            QFileInfo(candidate).absoluteFilePath() != from)
            return candidate;
    }
}

void CCompressPDFDlg::SetState(State state)
{
    m_state = state;
    const bool done = state == Done;
    m_progress->setVisible(!done);
    m_percent->setVisible(!done);
    m_cancel->setVisible(!done);
    m_resultText->setVisible(done);
    m_path->setVisible(done);
    m_open->setVisible(done);
    if (!done) {
        m_progress->setRange(0, 100);
        SetProgress(1);
    }
}

void CCompressPDFDlg::SetProgress(int percent)
{
    // Late or repeated reports never move the bar back.
    if (percent > 0 && m_progress->value() >= percent && m_progress->value() < m_progress->maximum())
        return;
    m_progress->setValue(percent);
    m_percent->setText(LocalePercent(percent, 0));
}

void CCompressPDFDlg::OnCompressDone(int result)
{
    if (m_cancelled)
        return;
    m_result = result;
    SetState(Done);
    const bool written = result == PD_OPTIMIZE_OK || result == PD_OPTIMIZE_KEPT;
    unsigned text = conversion_text::kCompressWriteFailed;
    switch (result) {
    case PD_OPTIMIZE_OK: text = conversion_text::kCompressSucceeded; break;
    case PD_OPTIMIZE_KEPT: text = conversion_text::kCompressKept; break;
    case PD_OPTIMIZE_CANNOT_OPEN: text = conversion_text::kCompressCannotOpen; break;
    case PD_OPTIMIZE_PASSWORD: text = conversion_text::kCompressPassword; break;
    case PD_OPTIMIZE_OVER_BOUND: text = conversion_text::kCompressOverBound; break;
    default: break;
    }
    m_resultText->setText(LangText(text));
    // A failure is not shown as a file to open: nothing was written.
    m_open->setEnabled(written);
    m_path->SetText(written ? QDir::toNativeSeparators(m_outputPath) : QString());
    if (written)
        OpenFolder();
}

void CCompressPDFDlg::OpenFolder() const
{
    if (!m_outputPath.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_outputPath).absolutePath()));
}

void CCompressPDFDlg::OnOpenFile()
{
    if (m_openDocument)
        m_openDocument(m_outputPath);
    accept();
}

void CCompressPDFDlg::reject()
{
    // Cancel closes at once; the optimiser stops at its next step and leaves no file behind.
    m_cancelled = true;
    m_worker.Cancel();
    QDialog::reject();
}
