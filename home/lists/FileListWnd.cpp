#include "home/lists/FileListWnd.h"
#include "conversion/BatchPaths.h"

#include "home/StartPageServices.h"
#include "home/lists/FileNameRules.h"
#include "home/lists/NameDlg.h"
#include "home/lists/ThumbnailCache.h"
#include "home/lists/TransferWaitDlg.h"

#include "online/AccountClient.h"
#include "services/LangService.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QIcon SkinIcon(const QString& relativePath, int size)
{
    QImage normal, hover, pressed;
    RenderPdfStateIcons(CSkinImageCache::GetInstance()->SkinFilePath(relativePath), size, size, &normal, &hover,
                        &pressed, nullptr);
    QIcon icon;
    if (!normal.isNull())
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal, QIcon::Off);
    if (!pressed.isNull())
        icon.addPixmap(QPixmap::fromImage(pressed), QIcon::Normal, QIcon::On);
    if (!hover.isNull())
        icon.addPixmap(QPixmap::fromImage(hover), QIcon::Active, QIcon::Off);
    return icon;
}

}  // namespace

CFileListWnd::CFileListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent)
    : QWidget(parent), m_services(services), m_thumbnails(thumbnails)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(6);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(m_header);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: #999999"));
    header->addWidget(m_title);
    header->addStretch();
    layout->addWidget(m_header);

    // The column heads stand where the rows write name, date and size (PlaceColumnHeads), in
    // every language, whatever the length of each head.
    m_columns = new QWidget(this);
    for (unsigned id : {34257u, 34258u, 34259u}) {
        auto* label = new QLabel(LangText(id), m_columns);
        label->setStyleSheet(QStringLiteral("color: #2F2F2F"));
        label->resize(label->sizeHint());
        m_columnHeads << label;
    }
    m_columns->setFixedHeight(m_columnHeads.front()->sizeHint().height());
    m_columns->installEventFilter(this);
    layout->addWidget(m_columns);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_view = new CFileItemView(m_scroll);
    m_view->SetThumbnails(thumbnails);
    m_view->installEventFilter(this);
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);

    connect(m_view, &CFileItemView::Activated, this, [this](int index) { ActivateItem(index); });
    connect(m_view, &CFileItemView::StarClicked, this, [this](int index) { ToggleStar(index); });
    connect(m_view, &CFileItemView::MenuRequested, this, &CFileListWnd::OnMenuRequested);
    connect(m_view, &CFileItemView::CurrentMoved, this,
            [this](const QRect& rect) { m_scroll->ensureVisible(rect.center().x(), rect.center().y(), 0, rect.height()); });
    connect(m_view, &CFileItemView::EmptyClicked, this, [this] {
        if (m_options.emptyClickOpens && m_services->fileOpenCommand)
            m_services->fileOpenCommand();
    });
    Configure(Options());
}

CFileListWnd::~CFileListWnd() = default;

bool CFileListWnd::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_view || watched == m_columns) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show))
        PlaceColumnHeads();
    return QWidget::eventFilter(watched, event);
}

void CFileListWnd::PlaceColumnHeads()
{
    const CFileItemView::ListColumns columns = m_view->Columns();
    // The view's x in the heads' row: the scroll area and its frame lie between.
    const int offset = m_view->mapTo(this, QPoint(0, 0)).x() - m_columns->x();
    m_columnHeads[0]->move(offset + columns.nameLeft, 0);
    m_columnHeads[1]->move(offset + columns.dateLeft, 0);
    m_columnHeads[2]->move(offset + columns.sizeRight + 1 - m_columnHeads[2]->width(), 0);
}

void CFileListWnd::Configure(const Options& options)
{
    m_options = options;
    for (QToolButton* button : m_headerButtons)
        delete button;
    m_headerButtons.clear();
    m_title->setText(LangText(options.titleId));
    m_view->SetEmptyTexts(LangText(options.emptyTextId), LangText(options.emptyHintId));
    if (options.refreshButton)
        AddHeaderButton(homecmd::kRefresh, QStringLiteral("FileItemTools/refresh.pdf"));
    if (options.pruneButton)
        AddHeaderButton(homecmd::kPrune, QStringLiteral("FileItemTools/NoRecentFiles.pdf"));
    if (options.clearButton)
        AddHeaderButton(homecmd::kClear, QStringLiteral("FileItemTools/clearallrecord.pdf"));
    if (options.modeButtons) {
        AddHeaderButton(homecmd::kIconMode, QStringLiteral("FileItemTools/iconmode.pdf"));
        AddHeaderButton(homecmd::kListMode, QStringLiteral("FileItemTools/listmode.pdf"));
    }
    SetViewMode(options.viewMode);
}

void CFileListWnd::AddHeaderButton(unsigned command, const QString& icon)
{
    auto* button = new QToolButton(m_header);
    button->setIcon(SkinIcon(icon, 24));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(LangText(command));
    button->setObjectName(QStringLiteral("HeaderButton%1").arg(command));
    button->setProperty("command", command);
    const bool mode = command == homecmd::kListMode || command == homecmd::kIconMode;
    button->setCheckable(mode);
    static_cast<QHBoxLayout*>(m_header->layout())->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, command] { RunCommand(command, m_view->Current()); });
    m_headerButtons << button;
}

QToolButton* CFileListWnd::HeaderButton(unsigned command) const
{
    for (QToolButton* button : m_headerButtons)
        if (button->property("command").toUInt() == command)
            return button;
    return nullptr;
}

void CFileListWnd::SetTitle(const QString& text)
{
    m_title->setText(text);
}

void CFileListWnd::SetViewMode(int mode)
{
    m_options.viewMode = mode;
    m_view->SetMode(mode);
    m_columns->setVisible(mode == CFileItemView::ListMode && m_options.modeButtons);
    if (QToolButton* list = HeaderButton(homecmd::kListMode))
        list->setChecked(mode == CFileItemView::ListMode);
    if (QToolButton* icon = HeaderButton(homecmd::kIconMode))
        icon->setChecked(mode == CFileItemView::IconMode);
}

void CFileListWnd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    BuildItems();
}

void CFileListWnd::BuildItems()
{
    std::vector<CFileItem> items;
    const auto recent = m_store.ReadRecentFiles();
    const auto starred = m_store.ReadStarFiles();
    const auto copies = m_store.ReadCloudCopies();
    items.reserve(recent.size());
    for (const auto& entry : recent) {
        if (entry.path.isEmpty())
            continue;
        CFileItem item;
        item.path = entry.path;
        item.pinned = entry.pinned != 0;
        item.ReadFileFacts();
        item.starred = std::any_of(starred.begin(), starred.end(), [&](const auto& s) { return s.path == entry.path; });
        if (std::any_of(copies.begin(), copies.end(), [&](const auto& c) { return c.first == entry.path; }))
            item.cloudState = 0;
        items.push_back(std::move(item));
    }
    m_view->SetItems(std::move(items));
}

CFileItem* CFileListWnd::ItemAt(int index)
{
    return index >= 0 && index < m_view->Count() ? &m_view->Items()[index] : nullptr;
}

void CFileListWnd::AddMenuCommand(QMenu& menu, unsigned command, unsigned textId)
{
    QAction* action = menu.addAction(LangText(textId));
    action->setData(command);
}

void CFileListWnd::FillMenu(QMenu& menu, int index)
{
    const CFileItem* item = ItemAt(index);
    AddMenuCommand(menu, homecmd::kOpen, 32989);
    AddQueueCommands(menu, *item);
    AddMenuCommand(menu, item->starred ? homecmd::kUnstar : homecmd::kStar, item->starred ? 32991 : 32990);
    AddMenuCommand(menu, item->pinned ? homecmd::kUnpin : homecmd::kPin, item->pinned ? 65800 : 32992);
    menu.addSeparator();
    AddMenuCommand(menu, homecmd::kUpload, 32993);
    AddMenuCommand(menu, homecmd::kOpenFolder, 32994);
    AddMenuCommand(menu, homecmd::kRename, 32995);
    menu.addSeparator();
    AddMenuCommand(menu, homecmd::kRemoveRecord, 32996);
    for (QAction* action : menu.actions())
        if (item->missing && (action->data().toUInt() == homecmd::kUpload || action->data().toUInt() == homecmd::kRename ||
                              action->data().toUInt() == homecmd::kOpen))
            action->setEnabled(false);
}

void CFileListWnd::AddQueueCommands(QMenu& menu, const CFileItem& item)
{
    if (!m_services->queueConversion)
        return;
    // A running queue takes more files of its own kind only.
    const int running = m_services->queueMode ? m_services->queueMode() : -1;
    const struct {
        unsigned command;
        int mode;
    } rows[] = {{homecmd::kQueueWord, 1}, {homecmd::kQueueOcr, 0}};
    for (const auto& row : rows) {
        AddMenuCommand(menu, row.command, row.command);
        menu.actions().back()->setEnabled(!item.missing && BatchPaths::IsPdfPath(item.path) &&
                                          (running < 0 || running == row.mode));
    }
}

void CFileListWnd::QueueItem(int index, int mode)
{
    const CFileItem* item = ItemAt(index);
    // A copy: the queue may ask for the OCR languages, and the list may refill meanwhile.
    const QString path = item && !item->missing ? item->path : QString();
    if (!path.isEmpty() && m_services->queueConversion)
        m_services->queueConversion(path, mode);
}

void CFileListWnd::OnMenuRequested(int index, const QPoint& at)
{
    if (!ItemAt(index))
        return;
    QMenu menu(this);
    FillMenu(menu, index);
    QAction* chosen = menu.exec(at);
    if (chosen && ItemAt(index))
        RunCommand(chosen->data().toUInt(), index);
}

void CFileListWnd::RunCommand(unsigned command, int index)
{
    switch (command) {
    case homecmd::kListMode: SetViewMode(CFileItemView::ListMode); return;
    case homecmd::kIconMode: SetViewMode(CFileItemView::IconMode); return;
    case homecmd::kClear: ClearRecords(); return;
    case homecmd::kPrune: PruneRecords(); return;
    case homecmd::kRefresh: BuildItems(); return;
    default: break;
    }
    if (!ItemAt(index))
        return;
    switch (command) {
    case homecmd::kOpen: OpenItem(index); break;
    case homecmd::kStar: StarItem(index, true); break;
    case homecmd::kUnstar: StarItem(index, false); break;
    case homecmd::kPin: PinItem(index, true); break;
    case homecmd::kUnpin: PinItem(index, false); break;
    case homecmd::kUpload: UploadItem(index); break;
    case homecmd::kOpenFolder: RevealItem(index); break;
    case homecmd::kRename: RenameItem(index); break;
    case homecmd::kRemoveRecord: RemoveRecord(index); break;
    case homecmd::kQueueWord: QueueItem(index, 1); break;
    case homecmd::kQueueOcr: QueueItem(index, 0); break;
    default: break;
    }
}

void CFileListWnd::ActivateItem(int index)
{
    OpenItem(index);
}

void CFileListWnd::ToggleStar(int index)
{
    if (const CFileItem* item = ItemAt(index))
        StarItem(index, !item->starred);
}

void CFileListWnd::OpenItem(int index)
{
    const CFileItem* item = ItemAt(index);
    if (item && !item->path.isEmpty() && m_services->openFile)
        m_services->openFile(item->path);
}

void CFileListWnd::StarItem(int index, bool star)
{
    CFileItem* item = ItemAt(index);
    if (!item)
        return;
    const QString key = item->path.isEmpty() ? item->name : item->path;
    if (star) {
        const bool listed = item->fileId.isEmpty() ? m_store.IsStarFile(key) : m_store.IsStarFileId(item->fileId);
        if (!listed)
            m_store.AddStarFile(key, item->fileId, item->fileId.isEmpty() ? QString() : item->dateText,
                                item->fileId.isEmpty() ? QString() : item->sizeText);
    } else if (!item->fileId.isEmpty()) {
        m_store.RemoveStarFileById(item->fileId);
    } else {
        m_store.RemoveStarFileByPath(key);
    }
    item->starred = star;
    m_view->update();
}

void CFileListWnd::PinItem(int index, bool pin)
{
    const CFileItem* item = ItemAt(index);
    if (!item)
        return;
    m_store.SetRecentFilePinned(item->path, pin);
    BuildItems();
}

void CFileListWnd::RevealItem(int index)
{
    const CFileItem* item = ItemAt(index);
    if (item && !item->path.isEmpty() && m_services->revealInFolder)
        m_services->revealInFolder(item->path);
}

void CFileListWnd::RemoveRecord(int index)
{
    const CFileItem* item = ItemAt(index);
    if (!item)
        return;
    const QString path = item->path;
    m_store.RemoveRecentFileByPath(path);
    m_store.RemoveStarFileByPath(path);  // the file also leaves the starred list; it stays on disk
    BuildItems();
}

void CFileListWnd::RenameItem(int index)
{
    const CFileItem* item = ItemAt(index);
    if (!item || item->path.isEmpty() || item->missing)
        return;
    const QString path = item->path;
    const QString fileName = QFileInfo(path).fileName();
    CNameDlg dialog(LangText(32995), LangText(34612), BaseNameOf(fileName), this);
    dialog.SetCheck([path](const QString& name) {
        const QString target = RenameTarget(path, name);
        if (target.isEmpty())
            return LangText(65804);
        if (QFileInfo::exists(target))
            return LangText(65805).arg(QFileInfo(target).fileName());
        return QString();
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString target = RenameTarget(path, dialog.Name());
    // QFile::rename never replaces an existing file, so a file that appeared meanwhile is safe.
    if (target.isEmpty() || !QFile::rename(path, target)) {
        Message(LangText(65806).arg(fileName));
        return;
    }
    m_store.UpdateRecentFile(path, target, -1);
    if (m_store.IsStarFile(path))
        m_store.UpdateStarFile(path, target, QString());
    for (const auto& [copy, id] : m_store.ReadCloudCopies())
        if (copy == path)
            m_store.AddCloudCopy(target, id);
    BuildItems();
}

void CFileListWnd::ClearRecords()
{
    if (m_view->Count() == 0 || !Confirm(LangText(65802)))
        return;
    m_store.ClearRecentFiles();
    BuildItems();
}

void CFileListWnd::PruneRecords()
{
    m_store.PruneMissingRecentFiles();
    BuildItems();
}

std::shared_ptr<CTransferJob> CFileListWnd::NewTransferJob() const
{
    auto job = std::make_shared<CTransferJob>();
    job->account = m_services->account;
    job->token = job->account ? job->account->Token() : QString();
    return job;
}

bool CFileListWnd::EnsureSignedIn()
{
    if (!m_services->account)
        return false;
    if (!m_services->account->IsLoggedIn() && m_services->showLogin)
        m_services->showLogin(this);
    return m_services->account->IsLoggedIn();
}

void CFileListWnd::Message(const QString& text)
{
    QMessageBox::information(this, LangText(62137), text);
}

bool CFileListWnd::Confirm(const QString& text)
{
    return QMessageBox::question(this, LangText(62137), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void CFileListWnd::StartTransfer(const std::shared_ptr<CTransferJob>& job, std::function<void(CTransferJob&)> work,
                                 std::function<void(CTransferJob&)> done, bool wait)
{
    if (wait) {
        if (m_waitDlg)
            m_waitDlg->deleteLater();
        m_waitDlg = new CTransferWaitDlg(job, this);
        m_waitDlg->show();
    }
    QPointer<CTransferWaitDlg> dialog = wait ? m_waitDlg : nullptr;
    m_workers.Start(
        job, [job, work] { work(*job); }, this,
        [this, job, done, dialog] {
            if (dialog)
                dialog->deleteLater();
            done(*job);
        });
}

void CFileListWnd::StartUpload(const QString& path, std::function<void(CTransferJob&)> done)
{
    if (!EnsureSignedIn())
        return;
    if (!QFileInfo(path).isFile()) {
        Message(LangText(65829).arg(path));
        return;
    }
    auto job = NewTransferJob();
    job->path = path;
    job->name = QFileInfo(path).fileName();
    StartTransfer(
        job,
        [](CTransferJob& running) {
            CFileListStore store;  // the worker's own: the window's store stays the UI thread's
            QString key;
            running.result = running.RunWithToken(store, [&](const QString& token) {
                return store.UploadToCloud(running.path, running.name, token, &key, &running);
            });
            running.records = store.CloudRecords();
        },
        [this, done](CTransferJob& ended) {
            if (!ended.result && !ended.cancelled)
                Message(LangText(65809));
            done(ended);
        });
}

void CFileListWnd::UploadItem(int index)
{
    const CFileItem* item = ItemAt(index);
    if (!item || item->path.isEmpty())
        return;
    StartUpload(item->path, [this](CTransferJob& ended) {
        if (ended.result)
            BuildItems();  // the uploaded file now shows the cloud badge
    });
}
