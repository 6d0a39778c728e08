#pragma once
// "PDF转换图片": writes every page of a PDF as an image file (BMP, JPEG, PNG, TIFF or GIF) at 96
// dots per inch into a folder named after the document below the chosen folder, showing the
// page being written and a progress bar, with Cancel. At the end it asks whether to open that
// folder; a failed export says so instead.
#include <QDialog>
#include <QString>

#include "conversion/tools/PdfToImageExport.h"
#include "conversion/tools/WorkerRun.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CPDF2ImgDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPDF2ImgDlg(QWidget* parent = nullptr);
    ~CPDF2ImgDlg() override;

    void SetSource(const QString& path) { m_source = path; }
    void SetPassword(const QString& password) { m_password = password; }
    void SetTargetFolder(const QString& folder) { m_targetFolder = folder; }
    void SetFormat(int format) { m_format = format; }

    // Prepares the folder (asking before images of the same names are replaced), runs the export
    // and reports its end. QDialog::Accepted when the export ran to its end.
    int DoModal();

    // The document's image folder (known once DoModal has started).
    QString ImageFolder() const { return m_job.folder; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* StatusText() const { return m_status; }

private:
    bool Prepare();
    // False when images of this document's names are in the folder and the user keeps them.
    bool AskBeforeReplacingImages();
    void OnPageDone(int page, int count);
    void OnExportDone(const CPdfToImageResult& result);
    void OnCancel();
    void reject() override;

    QString m_source, m_password, m_targetFolder;
    bool m_madeFolder = false;  // the images' folder did not exist before this export
    int m_format = 2;
    CPdfToImageJob m_job;
    CWorkerRun m_worker;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
};
