#pragma once
// Converts the open document on the web service: the stages and a progress bar while a worker
// runs the conversion, the result downloaded beside the source under a name no file has yet, then
// the folder offered; an OCR result is opened in the program at once. A file without text is not
// sent for Word, Excel or text: the dialog says so and offers text recognition instead.
#include <QDialog>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class CFilePathStatic;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

class COrvEdt_OCRProgressDlg : public QDialog {
    Q_OBJECT
public:
    struct Services {
        std::function<void(const QString& path)> openDocument;
        std::function<void(const QUrl& url)> openUrl;
        std::function<QString()> accessToken;
    };
    // The conversions: the operation key, the caption and the suffix of the result.
    struct Conversion {
        const char* operateType;
        unsigned caption;
        const char* suffix;
    };
    static const Conversion& ConversionAt(int index);
    // What exec answers when the user chose text recognition for a file without text.
    static constexpr int kRecognise = 2;

    explicit COrvEdt_OCRProgressDlg(QWidget* parent = nullptr);
    ~COrvEdt_OCRProgressDlg() override;

    // Set before exec: the conversion (0 OCR, 1 Word, 3 Excel, 5 PowerPoint, 9 text), the source
    // and, for OCR, the languages.
    void SetUp(int index, const QString& source, const QString& languages);
    // The file sent, when it is not the source itself (a copy of the document as it is now); the
    // result is still named after the source and written beside it.
    void SetSentFile(const QString& path) { m_sent = path; }
    void SetServices(Services services) { m_services = std::move(services); }
    // The service's base address; empty: the configured one.
    void SetApiBase(const QString& apiBase) { m_apiBase = apiBase; }

    int exec() override;
    void reject() override;

    QString OutputPath() const { return m_outputPath; }
    QLabel* StatusLabel() const { return m_status; }
    QPushButton* OpenFolderButton() const { return m_openFolder; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* RecogniseButton() const { return m_recognise; }
    CFilePathStatic* PathLink() const { return m_path; }
    QProgressBar* Progress() const { return m_progress; }
    bool IsWorking() const;

private:
    class CWorkerObserver;
    void StartWorker();
    void OnStage(int stage);
    void OnRunning(int current, int total);
    void OnDone(const QString& output);
    // Shows the failure: the service's reason when it gave one, else the text of id text.
    void OnFailed(unsigned text, const QString& reason = QString());
    void OnNoText();
    void OnOpenFolder();
    void StopWorker();

    int m_index = -1;
    QString m_source;
    QString m_sent;
    QString m_languages;
    QString m_apiBase;
    QString m_outputPath;
    Services m_services;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QThread* m_worker = nullptr;

    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    CFilePathStatic* m_path = nullptr;
    QPushButton* m_openFolder = nullptr;
    QPushButton* m_recognise = nullptr;
    QPushButton* m_cancel = nullptr;
};
