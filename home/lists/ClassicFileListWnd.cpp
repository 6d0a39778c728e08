#include "home/lists/ClassicFileListWnd.h"

#include "home/StartPageServices.h"

#include "services/LangService.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

CClassicFileListWnd::CClassicFileListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent)
    : CFileListWnd(services, thumbnails, parent)
{
    Options options;
    options.titleId = 34266;
    options.emptyTextId = 34273;
    options.emptyHintId = 34443;
    options.clearButton = false;
    options.pruneButton = false;
    options.emptyClickOpens = false;
    options.viewMode = CFileItemView::IconMode;
    Configure(options);
    View()->SetShowButtons(false);
    auto* header = static_cast<QHBoxLayout*>(HeaderRow()->layout());
    m_back = new QPushButton(LangText(34278), HeaderRow());
    m_back->setObjectName(QStringLiteral("BackButton"));
    header->insertWidget(0, m_back);
    m_add = new QPushButton(QStringLiteral("+ ") + LangText(34276), HeaderRow());
    m_add->setObjectName(QStringLiteral("AddFilesButton"));
    header->insertWidget(2, m_add);
    connect(m_back, &QPushButton::clicked, this, [this] { Q_EMIT Back(); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddFiles(); });
    connect(View(), &CFileItemView::EmptyClicked, this, [this] { AddFiles(); });
}

void CClassicFileListWnd::SetGroup(const QString& group)
{
    m_group = group;
    SetTitle(group);
    BuildItems();
}

void CClassicFileListWnd::BuildItems()
{
    std::vector<CFileItem> items;
    for (const QString& path : m_store.ReadClassicFiles(m_group)) {
        if (path.isEmpty())
            continue;
        CFileItem item;
        item.path = path;
        item.ReadFileFacts();
        items.push_back(std::move(item));
    }
    View()->SetItems(std::move(items));
}

void CClassicFileListWnd::AddFiles()
{
    if (m_group.isEmpty() || !m_services->chooseFiles)
        return;
    for (const QString& path : m_services->chooseFiles(this))
        m_store.AddClassicFile(m_group, path);  // a file already in the category stays listed once
    BuildItems();
}

void CClassicFileListWnd::FillMenu(QMenu& menu, int index)
{
    AddMenuCommand(menu, homecmd::kOpenCategory, 32997);
    AddMenuCommand(menu, homecmd::kOpenFolder, 32994);
    AddMenuCommand(menu, homecmd::kRemoveCategory, 32998);
    if (ItemAt(index)->missing)
        menu.actions().first()->setEnabled(false);
}

void CClassicFileListWnd::RunCommand(unsigned command, int index)
{
    const CFileItem* item = ItemAt(index);
    if (command == homecmd::kOpenCategory && item) {
        OpenItem(index);
    } else if (command == homecmd::kRemoveCategory && item) {
        if (!Confirm(LangText(65825).arg(item->name)))
            return;
        m_store.RemoveClassicFile(m_group, item->path);
        BuildItems();
    } else {
        CFileListWnd::RunCommand(command, index);
    }
}
