#pragma once
// "压缩PDF": writes a smaller copy of the open document into "OrvendPDF Compressed" below the
// user's Documents folder with the engine's optimiser at its maximum level, showing its progress
// with Cancel; then says how it went, opens the folder and offers to open the copy.
#include <QDialog>
#include <QString>

#include <functional>

#include "conversion/tools/WorkerRun.h"

class CFilePathStatic;
class QLabel;
class QProgressBar;
class QPushButton;

class CCompressPDFDlg : public QDialog {
    Q_OBJECT
public:
    enum State { Compressing = 1, Done = 2 };

    explicit CCompressPDFDlg(QWidget* parent = nullptr);
    ~CCompressPDFDlg() override;

    void SetSource(const QString& path) { m_source = path; }
    // The document's open password (UTF-8); empty when it has none.
    void SetPassword(const QByteArray& password) { m_password = password; }
    void SetOpenDocument(std::function<void(const QString&)> open) { m_openDocument = std::move(open); }

    // "OrvendPDF Compressed" below the user's Documents folder.
    static QString CompressFolder();
    // The copy's path in folder: the source's name with "_Compressed" before its extension
    // ("Compressed.pdf" without a name); never the source itself.
    static QString OutputPathFor(const QString& source, const QString& folder);
    // The first "name (n).ext" beside taken that no file holds and that is not the source.
    static QString FreeOutputPath(const QString& taken, const QString& source);

    // Makes the folder, compresses, shows the result. QDialog::Accepted after "打开文件".
    int DoModal();

    QString OutputPath() const { return m_outputPath; }
    State CurrentState() const { return m_state; }
    int Result() const { return m_result; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* ResultText() const { return m_resultText; }
    QLabel* PercentText() const { return m_percent; }

private:
    bool ConfirmOutput();
    void SetState(State state);
    void SetProgress(int percent);
    void OnCompressDone(int result);
    void OnOpenFile();
    void OpenFolder() const;
    void reject() override;

    QString m_source;
    QByteArray m_password;
    QString m_outputPath;
    State m_state = Compressing;
    int m_result = -1;
    bool m_cancelled = false;
    std::function<void(const QString&)> m_openDocument;
    CWorkerRun m_worker;
    QProgressBar* m_progress = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_resultText = nullptr;
    CFilePathStatic* m_path = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_open = nullptr;
};
