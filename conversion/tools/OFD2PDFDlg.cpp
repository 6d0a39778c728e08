#include "conversion/tools/OFD2PDFDlg.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include "conversion/ConversionTexts.h"
#include "conversion/tools/ConversionMessages.h"
#include "conversion/tools/ProgressResultWidgets.h"
#include "engine/IPD_OfdConverter.h"
#include "services/InterfaceLocale.h"
#include "services/LangService.h"
#include "uikit/WrappedTextHeight.h"
#include "uikit/FilePathStatic.h"

COFD2PDFDlg::COFD2PDFDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(conversion_text::kOfdCaption));
    const CProgressResultWidgets w = CProgressResultWidgets::Build(this);
    m_progress = w.progress;
    m_percent = w.percent;
    m_count = new QLabel(this);
    w.progressRow->addWidget(m_count);
    m_result = w.result;
    m_path = w.path;
    m_open = w.open;
    m_cancel = w.cancel;
    connect(m_path, &CFilePathStatic::clicked, this, [this] { OnClickPath(); });
    connect(m_open, &QPushButton::clicked, this, &COFD2PDFDlg::OnOpenFile);
    connect(m_cancel, &QPushButton::clicked, this, &COFD2PDFDlg::reject);
}

COFD2PDFDlg::~COFD2PDFDlg()
{
    m_worker.Cancel();
    m_worker.Wait();
}

void COFD2PDFDlg::SetSources(const QStringList& paths)
{
    m_sources = paths;
}

bool COFD2PDFDlg::MakeFolder(const QString& folder)
{
    if (QDir().mkpath(folder))
        return true;
    ConversionMessages::FolderNotMade(parentWidget(), folder);
    return false;
}

bool COFD2PDFDlg::Prepare()
{
    if (m_sources.isEmpty())
        return false;
    QString folder = COfdConversionPlan::OutputFolder();
    if (ListMode())
        folder = COfdConversionPlan::ListFolder(folder, QDate::currentDate());
    if (!MakeFolder(folder))
        return false;
    m_jobs = COfdConversionPlan::PlanJobs(m_sources, folder);
    m_outputPath = ListMode() ? folder : m_jobs.first().output;
    const QStringList existing = COfdConversionPlan::ExistingOutputs(m_jobs);
    if (!existing.isEmpty()) {
        switch (ConversionMessages::AskReplace(parentWidget(), LangText(conversion_text::kOutputsExist), existing, true)) {
        case ConversionMessages::Replace: break;
        case ConversionMessages::KeepBoth:
            COfdConversionPlan::KeepExisting(m_jobs);
            if (!ListMode())
                m_outputPath = m_jobs.first().output;
            break;
        case ConversionMessages::Stop: return false;
        }
    }
    return true;
}

int COFD2PDFDlg::DoModal()
{
    if (!Prepare())
        return QDialog::Rejected;
    SetState(Converting);
    QPointer<COFD2PDFDlg> self(this);
    const QList<COfdJob> jobs = m_jobs;
    const bool refresh = !ListMode();
    const std::atomic<bool>& cancel = m_worker.CancelFlag();
    m_worker.Start([self, jobs, refresh, &cancel] {
        const COfdConvertResult result = COfdConvertWork::Run(jobs, refresh, cancel, [self](int done, int count) {
            PostTo(self, [done, count](COFD2PDFDlg* dialog) { dialog->OnProgress(done, count); });
        });
        PostTo(self, [result](COFD2PDFDlg* dialog) { dialog->OnConvertDone(result); });
    });
    const int answer = exec();
    m_worker.Wait();
    return answer;
}

void COFD2PDFDlg::SetState(State state)
{
    m_state = state;
    const bool done = state == Done;
    m_progress->setVisible(!done);
    m_percent->setVisible(!done);
    m_count->setVisible(!done && ListMode());
    m_cancel->setVisible(!done);
    m_result->setVisible(done);
    m_path->setVisible(done);
    m_open->setVisible(done);
    if (!done) {
        m_progress->setRange(0, 100);
        m_progress->setValue(1);
        m_percent->setText(LocalePercent(1, 0));
        m_count->setText(QStringLiteral("(1/%1)").arg(m_jobs.size()));
    }
}

void COFD2PDFDlg::OnProgress(int done, int count)
{
    const int percent = count > 0 ? done * 100 / count : 100;
    m_progress->setValue(std::max(1, percent));
    m_percent->setText(LocalePercent(std::max(1, percent), 0));
    m_count->setText(QStringLiteral("(%1/%2)").arg(std::min(done + 1, count)).arg(count));
}

void COFD2PDFDlg::OnConvertDone(const COfdConvertResult& result)
{
    if (m_cancelled || result.cancelled)
        return;
    m_converted = result.converted;
    // Each failed file with the reason it failed.
    QStringList failed, reasons;
    for (int i = 0; i < m_jobs.size(); ++i) {
        if (i < m_converted.size() && m_converted[i])
            continue;
        reasons << ConversionMessages::OfdFailureText(result.failures.value(i, PD_OFD_WRITE_FAILED));
        failed << QDir::toNativeSeparators(m_jobs[i].source) + QStringLiteral(": ") + reasons.last();
    }
    const bool anyWritten = failed.size() < m_jobs.size();
    SetState(Done);
    if (failed.isEmpty())
        m_result->setText(LangText(conversion_text::kOfdSucceeded));
    else if (!ListMode())
        m_result->setText(reasons.first());
    else
        m_result->setText(LangText(conversion_text::kOfdSomeFailed).arg(failed.size()) + u'\n' + failed.join(u'\n'));
    m_open->setText(LangText(ListMode() ? conversion_text::kOpenFolder : conversion_text::kOpenFile));
    // Nothing to open when nothing was written: the folder is not shown as if it had worked.
    m_open->setEnabled(anyWritten);
    m_path->SetText(anyWritten ? QDir::toNativeSeparators(m_outputPath) : QString());
    if (m_openWhenDone && !ListMode() && failed.isEmpty()) {
        // The file the user opened becomes its PDF at once; where that PDF lives is said here.
        m_openedAtOnce = true;
        m_result->setText(LangText(conversion_text::kOfdWrittenTo).arg(QDir::toNativeSeparators(m_outputPath)));
        m_open->setText(LangText(conversion_text::kOpenFolder));
        GrowForWrappedText(this);
        if (m_openDocument)
            m_openDocument(m_outputPath);
        return;
    }
    GrowForWrappedText(this);
    if (anyWritten)
        OpenFolder();
}

void COFD2PDFDlg::OpenFolder() const
{
    const QString folder = ListMode() ? m_outputPath : QFileInfo(m_outputPath).absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void COFD2PDFDlg::OnOpenFile()
{
    if (ListMode() || m_openedAtOnce)
        OpenFolder();
    else if (m_openDocument)
        m_openDocument(m_outputPath);
    accept();
}

void COFD2PDFDlg::OnClickPath()
{
    if (!m_outputPath.isEmpty())
        OpenFolder();
}

void COFD2PDFDlg::reject()
{
    // Cancel closes at once; the worker ends after the file it is on and reports nothing more.
    m_cancelled = true;
    m_worker.Cancel();
    QDialog::reject();
}
