#pragma once
// "OFD转PDF": converts one OFD file (single-file mode) or several (list mode) to PDF files in the
// "OFD to PDF" folder below the user's Documents (list mode: a dated sub-folder), with progress
// and Cancel; then shows the result, offers to open it and opens its folder. A run in which
// files failed says which, and a run in which all failed opens nothing.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "conversion/tools/OfdConversionPlan.h"
#include "conversion/tools/OfdConvertWork.h"
#include "conversion/tools/WorkerRun.h"

class CFilePathStatic;
class QLabel;
class QProgressBar;
class QPushButton;

class COFD2PDFDlg : public QDialog {
    Q_OBJECT
public:
    enum State { Converting = 1, Done = 2 };

    explicit COFD2PDFDlg(QWidget* parent = nullptr);
    ~COFD2PDFDlg() override;

    // One path: single-file mode; more: list mode.
    void SetSources(const QStringList& paths);
    // Opens a PDF as a document of the program ("打开文件" in single-file mode).
    void SetOpenDocument(std::function<void(const QString&)> open) { m_openDocument = std::move(open); }
    // Single-file mode: a PDF written is opened at once (the user asked to open the OFD file); the
    // dialog stays to say where it was written, with the folder to open.
    void SetOpenWhenDone(bool open) { m_openWhenDone = open; }

    // Makes the output folder (asking before files are replaced), runs the conversion, shows the
    // result. QDialog::Accepted after "打开文件"/"打开文件夹".
    int DoModal();

    bool ListMode() const { return m_sources.size() > 1; }
    // The output file (single-file mode) or folder (list mode).
    QString OutputPath() const { return m_outputPath; }
    State CurrentState() const { return m_state; }
    const QList<COfdJob>& Jobs() const { return m_jobs; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* ResultText() const { return m_result; }

private:
    bool Prepare();
    bool MakeFolder(const QString& folder);
    void SetState(State state);
    void OnProgress(int done, int count);
    void OnConvertDone(const COfdConvertResult& result);
    void OnOpenFile();
    void OnClickPath();
    void OpenFolder() const;
    void reject() override;

    QStringList m_sources;
    QString m_outputPath;
    QList<COfdJob> m_jobs;
    QList<bool> m_converted;
    State m_state = Converting;
    bool m_cancelled = false;
    bool m_openWhenDone = false;
    bool m_openedAtOnce = false;  // the PDF is open already: the button opens its folder
    std::function<void(const QString&)> m_openDocument;
    CWorkerRun m_worker;
    QProgressBar* m_progress = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_result = nullptr;
    CFilePathStatic* m_path = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_open = nullptr;
};
