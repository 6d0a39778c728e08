#pragma once
// The signed-in user's cloud documents, inside the cloud page: open (downloading a copy first when
// there is none), download to a chosen file, upload a file, send a changed local copy as a new
// version, fetch the cloud version over the local copy, star, show the local copy, remove.
//
// Every show while signed in loads the list again (all pages) on a worker, which also compares
// each local copy with its document (MD5, then modification time against the update time) for
// the sync badges. Transfers run on workers with their own stores and jobs; the window's store,
// which holds the records shown, is used on the UI thread only.
#include "home/lists/FileListWnd.h"

class CLoadingWnd;
class QPushButton;

class CCloudFileListWnd : public CFileListWnd {
    Q_OBJECT
public:
    CCloudFileListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent);
    void BuildItems() override;
    void RunCommand(unsigned command, int index) override;
    // The upload of a file the user chooses (the cloud page's upload area).
    void OnUpload();
    void Refresh();
    void ShowSignedOut();
    bool IsLoading() const { return m_loading; }
    // The busy picture over the list while it loads; none otherwise.
    CLoadingWnd* Spinner() const { return m_spinner; }
    QPushButton* LoginButton() const { return m_login; }

    // The sync state of the local copy at path against the record (0 same, 1 cloud newer, 2
    // changed locally; 0 when no state follows from the times).
    static int SyncState(const QString& path, const CCloudFileRecord& record);

Q_SIGNALS:
    // A load, upload, download or removal ended (tests wait for it).
    void TransferEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void FillMenu(QMenu& menu, int index) override;
    void ActivateItem(int index) override;

private:
    const CCloudFileRecord* RecordOf(int index) const;
    QString LocalCopy(const QString& id) const;
    void Download(int index, const QString& target, bool reveal);
    void UploadNewVersion(int index);
    void ReplaceLocalCopy(int index, bool asked);
    void Remove(int index);
    void ShowSpinner(bool shown);

    QPushButton* m_login = nullptr;
    bool m_loading = false;
    CLoadingWnd* m_spinner = nullptr;
    QHash<QString, int> m_syncStates;
};
