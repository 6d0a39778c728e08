#include "home/lists/CategoryListWnd.h"

#include "home/lists/NameDlg.h"

#include "services/LangService.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

CCategoryListWnd::CCategoryListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent)
    : CFileListWnd(services, thumbnails, parent)
{
    Options options;
    options.titleId = 34266;
    options.emptyTextId = 34273;
    options.emptyHintId = 34274;
    options.clearButton = false;
    options.pruneButton = false;
    options.modeButtons = false;
    options.emptyClickOpens = false;
    options.viewMode = CFileItemView::IconMode;
    Configure(options);
    View()->SetShowButtons(false);
    m_newButton = new QPushButton(QStringLiteral("+ ") + LangText(34275), HeaderRow());
    m_newButton->setObjectName(QStringLiteral("NewCategoryButton"));
    static_cast<QHBoxLayout*>(HeaderRow()->layout())->insertWidget(1, m_newButton);
    connect(m_newButton, &QPushButton::clicked, this, [this] { NewCategory(); });
    connect(View(), &CFileItemView::EmptyClicked, this, [this] { NewCategory(); });
}

void CCategoryListWnd::BuildItems()
{
    std::vector<CFileItem> items;
    const int count = m_store.GetClassicGroupCount();
    for (int i = 0; i < count; ++i) {
        CFileItem item;
        item.name = m_store.GetClassicGroupName(i);
        item.category = true;
        if (!item.name.isEmpty())
            items.push_back(std::move(item));
    }
    View()->SetItems(std::move(items));
}

bool CCategoryListWnd::NewCategory()
{
    // Titled as the button that opens it says.
    CNameDlg dialog(LangText(34275), LangText(65818), QString(), this);
    dialog.SetOkText(LangText(34616));
    dialog.SetCheck([this](const QString& name) {
        if (name.trimmed().isEmpty())
            return LangText(65818);
        return m_store.ClassicGroupExists(name.trimmed()) ? LangText(34277) : QString();
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_store.CreateClassicGroup(dialog.Name().trimmed());
    BuildItems();
    return true;
}

void CCategoryListWnd::FillMenu(QMenu& menu, int)
{
    AddMenuCommand(menu, homecmd::kOpenCategory, 32997);
    AddMenuCommand(menu, homecmd::kRemoveCategory, 32998);
}

void CCategoryListWnd::ActivateItem(int index)
{
    if (const CFileItem* item = ItemAt(index))
        Q_EMIT OpenCategory(item->name);
}

void CCategoryListWnd::RunCommand(unsigned command, int index)
{
    const CFileItem* item = ItemAt(index);
    if (command == homecmd::kOpenCategory && item) {
        Q_EMIT OpenCategory(item->name);
    } else if (command == homecmd::kRemoveCategory && item) {
        // A category holds the user's own filing: it goes only when the user says so.
        if (!Confirm(LangText(65811).arg(item->name)))
            return;
        m_store.DeleteClassicGroup(item->name);
        BuildItems();
    } else {
        CFileListWnd::RunCommand(command, index);
    }
}
