#include "conversion/tools/PDF2ImgDlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "conversion/ConversionTexts.h"
#include "conversion/tools/ConversionMessages.h"
#include "conversion/tools/PageImageWriter.h"
#include "services/LangService.h"

CPDF2ImgDlg::CPDF2ImgDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(conversion_text::kImageCaption));
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(LangText(conversion_text::kConverting), this);
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setMinimumWidth(360);
    layout->addWidget(m_progress);
    m_cancel = new QPushButton(LangText(conversion_text::kCancel), this);
    connect(m_cancel, &QPushButton::clicked, this, &CPDF2ImgDlg::OnCancel);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
}

CPDF2ImgDlg::~CPDF2ImgDlg()
{
    m_worker.Cancel();
    m_worker.Wait();
}

bool CPDF2ImgDlg::Prepare()
{
    const QFileInfo source(m_source);
    m_job.source = m_source;
    m_job.password = m_password;
    m_job.format = m_format;
    m_job.base = source.completeBaseName();
    QString target = m_targetFolder;
    if (!target.endsWith(u'/'))
        target += u'/';
    m_job.folder = QDir::cleanPath(target + m_job.base);
    if (m_job.base.isEmpty() || source.suffix().isEmpty()) {
        ConversionMessages::Warn(parentWidget(), LangText(conversion_text::kImageFailed));
        return false;
    }
    m_madeFolder = !QFileInfo::exists(m_job.folder);
    if (!QDir().mkpath(m_job.folder)) {
        ConversionMessages::FolderNotMade(parentWidget(), m_job.folder);
        return false;
    }
    return AskBeforeReplacingImages();
}

bool CPDF2ImgDlg::AskBeforeReplacingImages()
{
    const QString pattern = m_job.base + QStringLiteral("_Page*") + CPageImageWriter::Extension(m_format);
    const QStringList existing = QDir(m_job.folder).entryList({pattern}, QDir::Files);
    if (existing.isEmpty())
        return true;
    return ConversionMessages::AskReplace(parentWidget(), LangText(conversion_text::kImagesExist), existing, false) ==
        ConversionMessages::Replace;
}

int CPDF2ImgDlg::DoModal()
{
    if (!Prepare())
        return QDialog::Rejected;
    QPointer<CPDF2ImgDlg> self(this);
    const CPdfToImageJob job = m_job;
    const std::atomic<bool>& cancel = m_worker.CancelFlag();
    m_worker.Start([self, job, &cancel] {
        const CPdfToImageResult result = CPdfToImageExport::Run(job, cancel, [self](int page, int count) {
            PostTo(self, [page, count](CPDF2ImgDlg* dialog) { dialog->OnPageDone(page, count); });
        });
        PostTo(self, [result](CPDF2ImgDlg* dialog) { dialog->OnExportDone(result); });
    });
    const int answer = exec();
    m_worker.Wait();
    return answer;
}

void CPDF2ImgDlg::OnPageDone(int page, int count)
{
    m_progress->setRange(0, count);
    m_progress->setValue(page);
    m_status->setText(ConversionMessages::FillNumbers(LangText(conversion_text::kCurrentPage), {page, count}));
}

void CPDF2ImgDlg::OnExportDone(const CPdfToImageResult& result)
{
    if (m_cancelled || result.cancelled)
        return;
    accept();
    QWidget* owner = parentWidget();
    if (!result.loaded || (result.written == 0 && result.pageCount > 0)) {
        // Nothing was written: the folder made for the images goes again (only when empty).
        if (m_madeFolder)
            QDir().rmdir(m_job.folder);
        ConversionMessages::Warn(owner, LangText(conversion_text::kImageFailed));
        return;
    }
    if (result.failed > 0)
        ConversionMessages::Warn(owner, LangText(conversion_text::kImagePagesFailed).arg(result.failed));
    const auto answer = QMessageBox::question(owner, windowTitle(), LangText(conversion_text::kOpenTargetFolder),
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer == QMessageBox::Ok)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_job.folder));
}

void CPDF2ImgDlg::OnCancel()
{
    // The dialog goes at once; the worker stops after the page it is on and reports nothing more.
    m_cancelled = true;
    m_worker.Cancel();
    QDialog::reject();
}

void CPDF2ImgDlg::reject()
{
    OnCancel();
}
