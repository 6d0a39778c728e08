/*
 * Fills the file list with the starred entries of the store and decides how each one opens.
 * BuildItems gives an item a path when the entry is a local file and only a name when it is a
 * cloud document, and the menu and the activation branch on that difference. Whatever changes the
 * records here is followed by another BuildItems, so that the list matches the store again.
 * Activation tries the item's own file, then a known local copy, then a download.
 */
#include "home/lists/StarFileListWnd.h"

#include "home/StartPageServices.h"
#include "home/cloud/CloudDownload.h"

#include <QFileInfo>
#include <QMenu>

CStarFileListWnd::CStarFileListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent)
    : CFileListWnd(services, thumbnails, parent)
{
    Options options;
    options.titleId = 34264;
    options.emptyTextId = 34269;
    options.emptyHintId = 34270;
    options.clearButton = false;
    options.pruneButton = false;
    options.emptyClickOpens = false;
    Configure(options);
}

void CStarFileListWnd::BuildItems()
{
    std::vector<CFileItem> items;
    const auto copies = m_store.ReadCloudCopies();
    for (const auto& entry : m_store.ReadStarFiles()) {
        if (entry.path.isEmpty())
            continue;
        CFileItem item;
        item.fileId = entry.id;
        item.dateText = entry.modDate;
        item.sizeText = entry.size;
        item.starred = true;
        // The stored path of a cloud entry may be a bare name. With an id, "report.pdf" is taken
        // as a name and "/home/a/report.pdf" as a path; without an id the text is a path in either
        // case.
        if (entry.id.isEmpty() || QFileInfo(entry.path).isAbsolute()) {
            item.path = entry.path;
            item.ReadFileFacts();
        } else {
            item.name = entry.path;  // a cloud document without a local copy: its name
        }
        // A starred local file that is gone stays listed, marked, so the user can take it out.
        if (!entry.id.isEmpty())
            item.cloudState = 0;
        else if (std::any_of(copies.begin(), copies.end(), [&](const auto& c) { return c.first == entry.path; }))
            item.cloudState = 0;
        items.push_back(std::move(item));
    }
    View()->SetItems(std::move(items));
}

void CStarFileListWnd::FillMenu(QMenu& menu, int index)
{
    const CFileItem* item = ItemAt(index);
    AddMenuCommand(menu, homecmd::kOpen, 32989);
    AddMenuCommand(menu, homecmd::kUnstar, 32991);
    // These commands need a file on disk, so a cloud document known by name alone gets just Open
    // and Unstar.
    if (!item->path.isEmpty()) {
        menu.addSeparator();
        AddMenuCommand(menu, homecmd::kOpenFolder, 32994);
        AddMenuCommand(menu, homecmd::kRename, 32995);
        menu.addSeparator();
        AddMenuCommand(menu, homecmd::kRemoveRecord, 32996);
    }
}

void CStarFileListWnd::RunCommand(unsigned command, int index)
{
    if (command == homecmd::kOpen) {
        ActivateItem(index);
        return;
    }
    if (command == homecmd::kUnstar) {
        ToggleStar(index);
        return;
    }
    // The base class carries the command out first; the list is reread afterwards so that it shows
    // the records as they then stand.
    CFileListWnd::RunCommand(command, index);
    if (command == homecmd::kRename || command == homecmd::kRemoveRecord)
        BuildItems();
}

void CStarFileListWnd::ToggleStar(int index)
{
    if (!ItemAt(index))
        return;
    // Every item here is starred, so a toggle can only take the star off.
    StarItem(index, false);
    BuildItems();
}

void CStarFileListWnd::ActivateItem(int index)
{
    const CFileItem* item = ItemAt(index);
    if (!item)
        return;
    // A path whose file is gone falls through: with an id the cloud document is tried, without one
    // nothing happens.
    if (!item->path.isEmpty() && QFileInfo(item->path).isFile()) {
        OpenItem(index);
        return;
    }
    if (item->fileId.isEmpty() || !EnsureSignedIn())
        return;
    // A copy fetched earlier is opened again only while its file still exists; otherwise the
    // document is downloaded anew.
    const QString local = m_store.GetCloudCopyPath(item->fileId);
    if (!local.isEmpty() && QFileInfo(local).isFile()) {
        m_services->openFile(local);
        return;
    }
    const QString target = CloudDownloadTarget(m_services, item->name, this);
    if (target.isEmpty())
        return;
    auto job = NewTransferJob();
    job->path = target;
    job->name = item->name;
    job->id = item->fileId;
    // The end handler reads name, path and id from the job and not from item, because the list may
    // have been rebuilt during the transfer. A transfer that ReportCloudDownload answers with
    // false leaves the record as it was and opens nothing.
    StartTransfer(job, RunCloudDownload, [this](CTransferJob& ended) {
        if (!ReportCloudDownload(ended, this))
            return;
        m_store.UpdateStarFile(ended.name, ended.path, ended.id);
        BuildItems();
        m_services->openFile(ended.path);
    });
}
