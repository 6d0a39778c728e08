#pragma once
// The start page's list of recent files, and the base of its other lists (starred files,
// categories and their files, cloud documents): a title row with header buttons, column headings,
// the items as rows or cards in a scroll area, an empty state, and the item menu.
//
// Every change goes to the settings through CFileListStore and the list refills from there; every
// show refills it. Cloud uploads run on worker threads (CTransferWorkers) with a wait dialog.
#include "home/FileListStore.h"
#include "home/lists/FileItemView.h"
#include "home/lists/TransferJob.h"
#include "home/lists/TransferWaitDlg.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CThumbnailCache;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
struct CStartPageServices;

// Commands of the item menus and header buttons (their numbers are the program's command ids).
namespace homecmd {
inline constexpr unsigned kOpen = 32989;
inline constexpr unsigned kStar = 32990;
inline constexpr unsigned kUnstar = 32991;
inline constexpr unsigned kPin = 32992;
inline constexpr unsigned kUnpin = 65800;
inline constexpr unsigned kUpload = 32993;
inline constexpr unsigned kOpenFolder = 32994;
inline constexpr unsigned kRename = 32995;
inline constexpr unsigned kRemoveRecord = 32996;
inline constexpr unsigned kOpenCategory = 32997;
inline constexpr unsigned kRemoveCategory = 32998;
inline constexpr unsigned kDownload = 33036;
inline constexpr unsigned kRemoveCloud = 33037;
inline constexpr unsigned kUpdateToCloud = 33038;
inline constexpr unsigned kUpdateFromCloud = 33039;
inline constexpr unsigned kListMode = 34261;
inline constexpr unsigned kIconMode = 34262;
inline constexpr unsigned kClear = 34263;
inline constexpr unsigned kRefresh = 34458;
inline constexpr unsigned kPrune = 65801;
// The start page's conversion queue (the numbers of the document's commands of the same texts).
inline constexpr unsigned kQueueWord = 12821;
inline constexpr unsigned kQueueOcr = 12826;
}  // namespace homecmd

class CFileListWnd : public QWidget {
    Q_OBJECT
public:
    struct Options {
        unsigned titleId = 34260;
        unsigned emptyTextId = 34267;
        unsigned emptyHintId = 34268;
        bool clearButton = true;
        bool pruneButton = true;
        bool modeButtons = true;
        bool refreshButton = false;
        bool emptyClickOpens = true;
        int viewMode = CFileItemView::ListMode;
    };

    CFileListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent);
    ~CFileListWnd() override;

    // Fills the items from the store (the recent files here).
    virtual void BuildItems();
    CFileItemView* View() const { return m_view; }
    QToolButton* HeaderButton(unsigned command) const;
    // The list mode's column heads: name, last changed, size.
    const QList<QLabel*>& ColumnHeads() const { return m_columnHeads; }
    // Runs a command of the item menu or the header on item index (tests use the menus).
    virtual void RunCommand(unsigned command, int index);
    bool IsTransferring() const { return m_workers.IsBusy(); }
    CTransferWaitDlg* WaitDialog() const { return m_waitDlg; }

protected:
    void Configure(const Options& options);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SetTitle(const QString& text);
    QWidget* HeaderRow() const { return m_header; }
    // The item menu; the default offers the recent list's commands.
    virtual void FillMenu(QMenu& menu, int index);
    virtual void ActivateItem(int index);
    virtual void ToggleStar(int index);
    void AddMenuCommand(QMenu& menu, unsigned command, unsigned textId);
    // "转换为Word" and "文本识别": the item's file into the start page's conversion queue.
    void AddQueueCommands(QMenu& menu, const CFileItem& item);
    CFileItem* ItemAt(int index);

    // The recent list's commands, shared by the lists that derive from it.
    void OpenItem(int index);
    void StarItem(int index, bool star);
    void PinItem(int index, bool pin);
    void RenameItem(int index);
    void RemoveRecord(int index);
    void RevealItem(int index);
    void ClearRecords();
    void PruneRecords();
    void UploadItem(int index);
    // Adds the item's file to the start page's conversion queue (mode 0 OCR, 1 Word).
    void QueueItem(int index, int mode);
    // The cloud upload of a local file as a new document, with its wait dialog; done runs on the
    // UI thread with the job once the upload ended.
    void StartUpload(const QString& path, std::function<void(CTransferJob&)> done);
    // Runs work on a worker with a wait dialog (none when wait is false); done runs afterwards.
    void StartTransfer(const std::shared_ptr<CTransferJob>& job, std::function<void(CTransferJob&)> work,
                       std::function<void(CTransferJob&)> done, bool wait = true);
    bool EnsureSignedIn();
    // A job of a cloud transfer with the account (and its token now).
    std::shared_ptr<CTransferJob> NewTransferJob() const;
    void Message(const QString& text);
    bool Confirm(const QString& text);

    CStartPageServices* m_services;
    CThumbnailCache* m_thumbnails;
    CFileListStore m_store;
    Options m_options;

private:
    void SetViewMode(int mode);
    void OnMenuRequested(int index, const QPoint& at);
    void AddHeaderButton(unsigned command, const QString& icon);
    void PlaceColumnHeads();

    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_columns = nullptr;
    QList<QLabel*> m_columnHeads;  // name, last changed, size
    QScrollArea* m_scroll = nullptr;
    CFileItemView* m_view = nullptr;
    QList<QToolButton*> m_headerButtons;
    QPointer<CTransferWaitDlg> m_waitDlg;
    CTransferWorkers m_workers;
};
