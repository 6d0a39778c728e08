#pragma once
// The page the main window shows while no document is open: the category column ("最近文件",
// "星标文件", "云文档", "分类文件") and, right of it, the chosen panel. The recent panel holds the
// open area, the tool tiles under "通用工具" and the recent list; the other panels fill the area.
// The tiles of tools this program does not offer yet are shown disabled.
#include "home/StartPageServices.h"
#include "uikit/ProgressPopup.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class CCloudPageWnd;
class CStartPageProgress;
class QThread;
class QTimer;
class CClassicPageWnd;
class CFileListWnd;
class CStarFileListWnd;
class CStartActionArea;
class CStartToolTile;
class CThumbnailCache;
class QStackedWidget;
class QToolButton;

class CStartPageWnd : public QWidget {
    Q_OBJECT
public:
    enum Panel { RecentPanel = 1, StarredPanel = 2, CloudPanel = 3, ClassifiedPanel = 4 };

    explicit CStartPageWnd(const CStartPageServices& services, QWidget* parent = nullptr);
    ~CStartPageWnd() override;

    CStartPageServices& Services() { return m_services; }
    void ShowPanel(int panel);
    int CurrentPanel() const { return m_panel; }
    // The account signed in or out: the cloud panel follows.
    void OnAccountChanged();

    QToolButton* CategoryButton(unsigned command) const;
    CStartActionArea* OpenArea() const { return m_openArea; }
    CStartToolTile* Tile(unsigned command) const;
    CFileListWnd* RecentList() const { return m_recent; }
    // The other panels are made when first shown or asked for: until then they hold no widgets.
    CStarFileListWnd* StarredList() const;
    CCloudPageWnd* CloudPage() const;
    CClassicPageWnd* ClassicPage() const;
    bool HasPanel(int panel) const { return PanelWidget(panel) != nullptr; }
    CThumbnailCache* Thumbnails() const { return m_thumbnails; }

    // The single-file conversion queue on the service's older converter interface: the files
    // are converted one after another into "OrvendPDF Convert" under Documents (StartPageQueue.cpp).
    enum QueueMode { kQueueIdle = -1, kQueueOcr = 0, kQueueWord = 1 };
    // Adds the file to the queue of that mode, starting one when none runs (OCR asks for the
    // languages first). A queue of the other mode running takes nothing.
    void QueueConversion(QString path, int mode);
    int QueueMode() const { return m_queueMode; }
    int QueueIndex() const { return m_queueIndex; }
    int QueueSize() const { return int(m_queueFiles.size()); }
    CProgressPopup* QueueProgress() const { return m_progressPopup; }
    // How long one file may take on the service before the queue gives up.
    void SetQueueTimeLimit(std::chrono::milliseconds limit) { m_queueTimeLimit = limit; }

    // The current file is finished: the next one, or the end of the queue.
    void OnQueueStep();
    // The user cancelled: the workers are told, the queue is emptied, nothing is asked.
    void OnQueueStop();
    // Every file was handled: the results are offered (an OCR result opens as a document).
    void OnQueueFinished();
    void CloseQueueProgress();

protected:
    // Escape anywhere on the page cancels a running queue, like the popup's Cancel.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* MakeCategoryColumn();
    QWidget* MakeRecentPanel();
    // The panel's widget, null while it is not made.
    QWidget* PanelWidget(int panel) const;
    // The panel's widget, made first when it is not; making it is the page's own cache, so the
    // accessors stay const ones to their callers.
    QWidget* EnsurePanel(int panel) const;
    void OnTile(unsigned command);

    void InitQueue();
    // Tells the queue's workers to stop and waits for them (the page is going away).
    void EndQueueWorkers();
    void StartQueue(QString path, int mode);
    void UploadQueueItem();
    void OnUploaded(int outcome, const QString& pollKey);
    void OnConvertResultTimer();
    void OnPolled(int outcome, const QString& key);
    void DownloadQueueItem();
    // Ends the queue and says why, naming the current file where the text has a "%1".
    void StopQueue(unsigned textId);
    void ResetQueue();
    void ShowQueuePosition();
    void QueueMessage(const QString& text);
    // Runs work on a worker thread and done on this thread afterwards, unless the queue was
    // stopped or restarted meanwhile. The worker shares nothing with the page but what work holds.
    void RunQueueWorker(std::function<void()> work, std::function<void()> done);

    CStartPageServices m_services;
    CThumbnailCache* m_thumbnails = nullptr;
    QStackedWidget* m_panels = nullptr;
    QList<QToolButton*> m_categoryButtons;
    QList<CStartToolTile*> m_tiles;
    CStartActionArea* m_openArea = nullptr;
    CFileListWnd* m_recent = nullptr;
    QWidget* m_recentPanel = nullptr;
    CStarFileListWnd* m_starred = nullptr;
    CCloudPageWnd* m_cloud = nullptr;
    CClassicPageWnd* m_classic = nullptr;
    int m_panel = RecentPanel;

    QStringList m_queueFiles;
    int m_queueIndex = 0;
    int m_queueMode = kQueueIdle;
    QString m_queueLanguages;
    QString m_progressTitle;
    QPointer<CProgressPopup> m_progressPopup;
    std::shared_ptr<CStartPageProgress> m_progress;
    QString m_pollKey;
    QString m_queueToken;
    QString m_lastOutput;
    QStringList m_queueFailures;
    QTimer* m_resultTimer = nullptr;
    QTimer* m_progressTimer = nullptr;
    bool m_polling = false;
    int m_convertPercent = 0;
    int m_queueRun = 0;
    std::chrono::steady_clock::time_point m_pollDeadline;
    std::chrono::milliseconds m_queueTimeLimit{std::chrono::minutes(30)};
    QList<QThread*> m_queueWorkers;
};
