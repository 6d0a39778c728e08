/*
 * Hosts the invoice list, the reimbursement list and the preview in one window, all working on the
 * same m_list, and runs imports and exports over it. ImportFiles starts a background job; each
 * result comes to OnFileDone, where TakeResult adds the invoice to the list or its path to a list
 * of problems, and OnImportEnded turns those into one report. A non-null m_job marks a running
 * import and bars a second one. Page pictures are kept in m_cache by path and released when no
 * listed invoice has that path any more.
 */
#include "invoice/InvoiceAssistantDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "invoice/InvoiceChecker.h"
#include "invoice/InvoiceDetailsDlg.h"
#include "invoice/InvoiceExportDlg.h"
#include "invoice/InvoiceImportJob.h"
#include "invoice/InvoiceImportReport.h"
#include "invoice/InvoiceListWnd.h"
#include "invoice/InvoiceLook.h"
#include "invoice/InvoicePreviewWnd.h"
#include "invoice/InvoiceText.h"
#include "invoice/ReimbCategoryManagerDlg.h"
#include "invoice/ReimbListWnd.h"
#include "invoice/Reimbursement.h"
#include "invoice/TitleManagerDlg.h"
#include "services/LangService.h"
#include "uikit/HoverAfterModal.h"

namespace {
constexpr int kPreviewPageWidth = 900;
}

CInvoiceAssistantDlg::CInvoiceAssistantDlg(QWidget* parent) : QWidget(parent)
{
    auto* split = new QHBoxLayout(this);
    auto* splitter = new QSplitter(this);
    split->addWidget(splitter);
    auto* left = new QWidget(splitter);
    auto* layout = new QVBoxLayout(left);
    // The two bars are built before the claim and the list windows exist. Their handlers may use
    // those, since they run on later clicks, but the building code itself must not.
    BuildToolbar(layout);
    BuildHeader(layout);
    m_claim = new CReimbursement(&m_list, this);
    m_stack = new QStackedWidget(left);
    m_listWnd = new CInvoiceListWnd(&m_list, m_stack);
    m_reimbWnd = new CReimbListWnd(&m_list, m_claim, m_stack);
    // The order of these two calls fixes the page numbers SwitchMode uses: 0 for invoices, 1 for
    // reimbursement.
    m_stack->addWidget(m_listWnd);
    m_stack->addWidget(m_reimbWnd);
    layout->addWidget(m_stack, 1);
    m_preview = new CInvoicePreviewWnd(&m_list, &m_cache, splitter);
    splitter->addWidget(left);
    splitter->addWidget(m_preview);
    // Index 1 is the preview: it takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    left->setMinimumWidth(600);
    invoice_look::StyleGround(left, false);
    m_details = new CInvoiceDetailsDlg(&m_list, this);
    // The flag makes the details a window of their own although this widget is their parent.
    m_details->setWindowFlag(Qt::Dialog);
    connect(m_listWnd, &CInvoiceListWnd::DetailsRequested, this, &CInvoiceAssistantDlg::ShowDetails);
    connect(m_reimbWnd, &CReimbListWnd::DetailsRequested, this, &CInvoiceAssistantDlg::ShowDetails);
    connect(&m_list, &CInvoiceList::Removed, this, &CInvoiceAssistantDlg::ReleaseGone);
    connect(&m_list, &CInvoiceList::CheckChanged, this, [this] {
        const auto shown = m_list.Visible();
        // The box is only ever cleared here, not ticked: with two of three shown invoices checked
        // it goes off, and checking the third by hand leaves it off. The test for an empty list is
        // needed because 0 checked of 0 shown would otherwise count as all.
        if (m_list.CheckedVisible().size() != shown.size() || shown.empty())
            m_selectAll->setChecked(false);
    });
}

CInvoiceAssistantDlg::~CInvoiceAssistantDlg()
{
    // A QThread must not be destroyed while it runs. Cancel comes first so that the wait is short.
    if (m_job) {
        m_job->Cancel();
        m_job->wait();
    }
}

// The heading with the mode switch, and the commands, each on a row of its own: no row grows
// past the left part's minimum width in any language, so that longer texts (German) never take
// the preview's room.
void CInvoiceAssistantDlg::BuildToolbar(QVBoxLayout* layout)
{
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("InvoiceTopBar"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(LangText(invoice_text::kListHeading), top);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    auto* commands = new QWidget(this);
    commands->setObjectName(QStringLiteral("InvoiceToolbar"));
    auto* bar = new QHBoxLayout(commands);
    bar->setContentsMargins(0, 0, 0, 0);
    m_import = new QToolButton(commands);
    m_import->setProperty("primary", true);
    m_import->setProperty("menu", true);
    m_import->setText(LangText(invoice_text::kImport));
    m_import->setPopupMode(QToolButton::InstantPopup);
    auto* importMenu = new QMenu(m_import);
    // The window only announces what is wanted, files (false) or a folder (true). Choosing them is
    // left to the receiver of the signal.
    importMenu->addAction(LangText(invoice_text::kOpenFiles), this, [this] { Q_EMIT ImportRequested(false); });
    importMenu->addAction(LangText(invoice_text::kOpenFolder), this, [this] { Q_EMIT ImportRequested(true); });
    m_import->setMenu(importMenu);
    m_export = new QToolButton(commands);
    m_export->setProperty("menu", true);
    m_export->setText(LangText(invoice_text::kExport));
    m_export->setPopupMode(QToolButton::InstantPopup);
    m_exportMenu = new QMenu(m_export);
    // The number is the choice RunExport decodes: 0 for the whole list, 1 for the checked invoices
    // among those shown, 2 for those the title filter shows.
    m_exportMenu->addAction(LangText(invoice_text::kExportAll), this, [this] { RunExport(0); });
    QAction* checked = m_exportMenu->addAction(LangText(invoice_text::kExportChecked), this, [this] { RunExport(1); });
    m_exportMenu->addAction(LangText(invoice_text::kExportFiltered), this, [this] { RunExport(2); });
    // Exporting the checked invoices needs a checked invoice; the other two always work.
    connect(m_exportMenu, &QMenu::aboutToShow, this, [this, checked] { checked->setEnabled(!m_list.CheckedVisible().empty()); });
    m_export->setMenu(m_exportMenu);
    // Invoice mode checks the listed invoices; reimbursement mode manages the categories, and
    // the drop-down part jumps to one of them.
    m_check = new QToolButton(commands);
    m_check->setText(LangText(invoice_text::kCheckInvoices));
    connect(m_check, &QToolButton::clicked, this, &CInvoiceAssistantDlg::CheckInvoices);
    m_categories = new QToolButton(commands);
    m_categories->setProperty("split", true);
    m_categories->setText(LangText(invoice_text::kManageCategories));
    m_categories->setPopupMode(QToolButton::MenuButtonPopup);
    m_categoryMenu = new QMenu(m_categories);
    m_categoryMenu->setObjectName(QStringLiteral("CategoryJumpMenu"));
    // The entries are made anew at each opening, because the categories can change between two of
    // them.
    connect(m_categoryMenu, &QMenu::aboutToShow, this, &CInvoiceAssistantDlg::FillCategoryMenu);
    m_categories->setMenu(m_categoryMenu);
    // The window starts in invoice mode, so this button waits for SwitchMode to show it.
    m_categories->hide();
    connect(m_categories, &QToolButton::clicked, this, &CInvoiceAssistantDlg::ManageCategories);
    m_mode = new QPushButton(LangText(invoice_text::kReimbursementMode), top);
    connect(m_mode, &QPushButton::clicked, this, &CInvoiceAssistantDlg::SwitchMode);
    topRow->addWidget(heading);
    topRow->addStretch();
    topRow->addWidget(m_mode);
    bar->addWidget(m_import);
    bar->addWidget(m_export);
    bar->addWidget(m_check);
    bar->addWidget(m_categories);
    bar->addStretch();
    invoice_look::StyleBar(top);
    invoice_look::StyleBar(commands);
    layout->addWidget(top);
    layout->addWidget(commands);
}

void CInvoiceAssistantDlg::BuildHeader(QVBoxLayout* layout)
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("InvoiceHeaderBar"));
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(0, 0, 0, 0);
    m_selectAll = new QCheckBox(LangText(invoice_text::kSelectAll), header);
    // The signal must be clicked, which setChecked() in the code does not emit. With toggled,
    // unchecking one invoice would clear this box and, through it, uncheck all the others.
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) { m_list.SetAllChecked(on); });
    m_title = new QToolButton(header);
    m_title->setText(LangText(invoice_text::kTitle));
    connect(m_title, &QToolButton::clicked, this, &CInvoiceAssistantDlg::ShowTitleMenu);
    // Field names have consecutive text ids from kFieldFirst, in the order of InvoiceField.
    m_amount = new QPushButton(LangText(invoice_text::kFieldFirst + static_cast<unsigned>(InvoiceField::Total)), header);
    connect(m_amount, &QPushButton::clicked, this, [this] {
        m_showTotal = !m_showTotal;
        m_amount->setText(m_showTotal ? LangText(invoice_text::kFieldFirst + static_cast<unsigned>(InvoiceField::Total))
                                      : LangText(invoice_text::kAmountHeader));
        m_listWnd->SetShowTotal(m_showTotal);
    });
    m_clear = new QPushButton(LangText(invoice_text::kClearList), header);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // The question is asked only when something would be lost, and any answer but Yes, closing
        // the box included, keeps the list.
        if (ClearingLosesWork() && QMessageBox::question(this, LangText(invoice_text::kAssistant),
                                                         LangText(invoice_text::kClearListLosesWork)) != QMessageBox::Yes)
            return;
        m_list.ClearVisible();
        // Only the shown invoices were cleared. With a title filter on, others may remain, and
        // then the list does not count as emptied.
        if (m_list.All().empty())
            Q_EMIT ListEmptied();
    });
    bar->addWidget(m_selectAll);
    bar->addWidget(m_title);
    bar->addStretch();
    bar->addWidget(m_amount);
    bar->addWidget(m_clear);
    invoice_look::StyleBar(header);
    layout->addWidget(header);
}

void CInvoiceAssistantDlg::ShowTitleMenu()
{
    // The menu is built for each opening, so the buyers and the check marks match the list at that
    // moment.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("TitleFilterMenu"));
    QAction* all = menu.addAction(LangText(invoice_text::kAll));
    all->setCheckable(true);
    all->setChecked(m_list.FiltersAll());
    connect(all, &QAction::triggered, this, [this] {
        // The flag, not the empty string, is what asks for all titles.
        m_list.SetTitleFilter(QString(), true);
        m_title->setText(LangText(invoice_text::kTitle));
    });
    for (const QString& buyer : m_list.Titles()) {
        // A buyer named like the "all" entry is still a buyer: the action carries the name.
        QAction* action = menu.addAction(buyer);
        action->setCheckable(true);
        action->setChecked(!m_list.FiltersAll() && m_list.TitleFilter() == buyer);
        // The buyer is captured by copy, because the action fires inside exec() below, when the
        // loop variable is gone.
        connect(action, &QAction::triggered, this, [this, buyer] {
            m_list.SetTitleFilter(buyer, false);
            m_title->setText(buyer);
        });
    }
    menu.addSeparator();
    menu.addAction(LangText(invoice_text::kManageTitles), this, &CInvoiceAssistantDlg::ManageTitles);
    menu.exec(m_title->mapToGlobal(QPoint(0, m_title->height() + 1)));
}

void CInvoiceAssistantDlg::ManageTitles()
{
    CTitleManagerDlg manager(&m_list, this);
    manager.setObjectName(QStringLiteral("TitleManagerDlg"));
    if (manager.exec() == QDialog::Accepted && !manager.ChosenTitle().isEmpty())
        m_list.SetTitleFilter(manager.ChosenTitle(), false);
    // The caption is taken from the list whatever the manager's outcome, so it names the filter in
    // force even when the dialog was cancelled.
    m_title->setText(m_list.FiltersAll() ? LangText(invoice_text::kTitle) : m_list.TitleFilter());
}

void CInvoiceAssistantDlg::CheckInvoices()
{
    const std::vector<InvoicePtr> flagged = invoice_check::CheckList(&m_list);
    // The report states the number of all listed invoices, not just of those the title filter
    // shows. The icon warns only if at least one was flagged.
    QMessageBox box(flagged.empty() ? QMessageBox::Information : QMessageBox::Warning, LangText(invoice_text::kCheckInvoices),
                    invoice_check::Report(static_cast<int>(m_list.All().size()), flagged), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("InvoiceCheckReport"));
    box.exec();
}

void CInvoiceAssistantDlg::ManageCategories()
{
    CReimbCategoryManagerDlg manager(m_claim, this);
    manager.setObjectName(QStringLiteral("ReimbCategoryManagerDlg"));
    manager.exec();
}

void CInvoiceAssistantDlg::FillCategoryMenu()
{
    m_categoryMenu->clear();
    const auto& categories = m_claim->Categories();
    // Each entry holds the position of its category, not the category. That is good for one
    // opening only, which is why the menu is cleared and filled before it shows.
    for (size_t c = 0; c < categories.size(); ++c)
        m_categoryMenu->addAction(categories[c].summary, this, [this, c] { m_reimbWnd->ShowCategory(static_cast<int>(c)); });
}

void CInvoiceAssistantDlg::SwitchMode()
{
    m_reimbMode = !m_reimbMode;
    m_stack->setCurrentIndex(m_reimbMode ? 1 : 0);
    // The button names the mode a press leads to, not the one in force.
    m_mode->setText(LangText(m_reimbMode ? invoice_text::kInvoiceMode : invoice_text::kReimbursementMode));
    // The controls for the invoice list have no use in reimbursement mode. The casts give the
    // braced list one element type, which the loop needs.
    for (QWidget* header : {static_cast<QWidget*>(m_selectAll), static_cast<QWidget*>(m_title),
                            static_cast<QWidget*>(m_amount), static_cast<QWidget*>(m_clear),
                            static_cast<QWidget*>(m_check)})
        header->setVisible(!m_reimbMode);
    m_categories->setVisible(m_reimbMode);
}

void CInvoiceAssistantDlg::ShowDetails(const InvoicePtr& item)
{
    // One details window serves every invoice: it may already be open with another one, possibly
    // behind other windows, hence the raise().
    m_details->SetInvoice(item);
    m_details->show();
    m_details->raise();
}

bool CInvoiceAssistantDlg::ClearingLosesWork() const
{
    const std::vector<InvoicePtr> shown = m_list.Visible();
    // Edits are looked for among the shown invoices alone, as only those are cleared. The claim is
    // asked as a whole.
    return std::any_of(shown.begin(), shown.end(), [](const InvoicePtr& item) { return item->IsEdited(); }) ||
           (m_claim && m_claim->HoldsWork());
}

void CInvoiceAssistantDlg::RunExport(int which)
{
    // The dialog gets a vector of its own, so later changes to which invoices are listed or shown
    // do not alter the selection being exported.
    std::vector<InvoicePtr> items = which == 0 ? m_list.All() : which == 1 ? m_list.CheckedVisible() : m_list.Visible();
    CInvoiceExportDlg dialog(std::move(items), this);
    dialog.setObjectName(QStringLiteral("InvoiceExportDlg"));
    dialog.exec();
    // Opened from the Export menu: the button would stay drawn hovered wherever the pointer is.
    FollowPointerLater(this);
}

void CInvoiceAssistantDlg::ReleaseGone(const std::vector<InvoicePtr>& gone)
{
    for (const InvoicePtr& item : gone) {
        const auto& all = m_list.All();
        // Paths are compared, not pointers, because a page belongs to a file: if another invoice
        // with the same path is still listed, its page must stay. This relies on the removed items
        // having left All() before the signal arrives.
        const bool stillListed = std::any_of(all.begin(), all.end(), [&](const InvoicePtr& other) {
            return other->GetPath() == item->GetPath();
        });
        if (!stillListed)
            m_cache.Release(item->GetPath());
    }
}

bool CInvoiceAssistantDlg::ImportFiles(const QStringList& paths)
{
    // Returns false without touching anything when an import is running or there is nothing to
    // import.
    if (m_job || paths.isEmpty())
        return false;
    // These lists describe one import, so the paths of the previous one must not turn up in the
    // next report.
    m_duplicatePaths.clear();
    m_notInvoices.clear();
    m_unreadable.clear();
    m_protected.clear();
    m_damaged.clear();
    m_job = new CInvoiceImportJob(paths, kPreviewPageWidth, this);
    m_progress = new QProgressDialog(LangText(invoice_text::kRecognising).arg(0).arg(paths.size()),
                                     LangText(invoice_text::kCancel), 0, static_cast<int>(paths.size()), this);
    m_progress->setObjectName(QStringLiteral("InvoiceImportProgress"));
    m_progress->setWindowModality(Qt::WindowModal);
    // An import that is over within 300 ms does not bring up the dialog.
    m_progress->setMinimumDuration(300);
    // By default the dialog would reset and hide itself on reaching its maximum. Here
    // OnImportEnded alone lets it go.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, m_job, &CInvoiceImportJob::Cancel);
    // Both signals are queued to this object and so arrive in the order they were emitted: the
    // results come before the end of the import.
    connect(m_job, &CInvoiceImportJob::FileDone, this, &CInvoiceAssistantDlg::OnFileDone, Qt::QueuedConnection);
    connect(m_job, &QThread::finished, this, &CInvoiceAssistantDlg::OnImportEnded, Qt::QueuedConnection);
    m_job->start();
    return true;
}

void CInvoiceAssistantDlg::OnFileDone(int index, const QString& path, const InvoiceRecognition& result)
{
    // The file is taken first and the progress shown last: setValue() of the window-modal
    // progress dialog runs the event loop, and with it the results still queued and the end of
    // the import, which lets the dialog go.
    TakeResult(path, result);
    // The index counts from 0, so the first of five files brings the bar to 1.
    ShowProgress(index + 1);
}

void CInvoiceAssistantDlg::TakeResult(const QString& path, const InvoiceRecognition& result)
{
    // Files that gave no invoice are only noted for the report; neither the list nor the page
    // cache changes.
    switch (result.status) {
    case InvoiceRecognition::Status::NotInvoice: m_notInvoices << path; return;
    case InvoiceRecognition::Status::Protected: m_protected << path; return;
    case InvoiceRecognition::Status::Damaged: m_damaged << path; return;
    case InvoiceRecognition::Status::Recognised: break;
    }
    auto item = std::make_shared<CInvoiceItem>(path);
    // Fields are copied by position, so result.fields has to follow the order of InvoiceField.
    for (int i = 0; i < kInvoiceFieldCount; ++i)
        item->Set(static_cast<InvoiceField>(i), result.fields[static_cast<size_t>(i)]);
    item->SetFileStamp(result.fileSize, result.fileModified);
    item->SetQrDisagreements(result.qrDisagreements);
    // The test comes after the fields, the file stamp and the QR findings are set, so that it sees
    // the complete item. A duplicate leaves before its page is stored.
    if (m_list.IsDuplicate(*item)) {
        m_duplicatePaths << path;
        return;
    }
    // No return here: an invoice with unread fields is listed all the same and named in the report
    // as well.
    if (result.unreadFields != 0)
        m_unreadable << path;
    // A file imported again replaces its page: it may have changed since.
    m_cache.Put(path, result.page);
    // The page is stored before the invoice is added, so whatever reacts to the new entry can
    // already find it.
    m_list.Add(item);
}

void CInvoiceAssistantDlg::ShowProgress(int done)
{
    const QPointer<QProgressDialog> progress = m_progress;
    if (!progress)
        return;
    // The label is set before the value, because the dialog may be gone once setValue() returns.
    progress->setLabelText(LangText(invoice_text::kRecognising).arg(done).arg(progress->maximum()));
    progress->setValue(done);  // may run OnImportEnded: nothing of this object is used after it
}

void CInvoiceAssistantDlg::OnImportEnded()
{
    // Clearing m_job is what allows the next ImportFiles. The object itself goes later, from the
    // event loop, since its own signal led here.
    m_job->deleteLater();
    m_job = nullptr;
    if (m_progress) {
        // This may run inside the dialog's own setValue(), so deleting it directly would destroy
        // it under its caller.
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    QStringList lines;
    if (!m_duplicatePaths.isEmpty())
        lines << LangText(invoice_text::kDuplicatesLeftOut) + QLatin1Char('\n') + m_duplicatePaths.join(QLatin1Char('\n'));
    // This text and the three after it take the paths through arg(), so every translation must
    // keep its placeholder or the paths are lost. The duplicates above are appended to their
    // heading instead.
    if (!m_notInvoices.isEmpty())
        lines << LangText(invoice_text::kNotInvoices).arg(m_notInvoices.join(QLatin1Char('\n')));
    if (!m_unreadable.isEmpty())
        lines << LangText(invoice_text::kTextUnreadable).arg(m_unreadable.join(QLatin1Char('\n')));
    if (!m_protected.isEmpty())
        lines << LangText(invoice_text::kProtectedFiles).arg(m_protected.join(QLatin1Char('\n')));
    if (!m_damaged.isEmpty())
        lines << LangText(invoice_text::kDamagedFiles).arg(m_damaged.join(QLatin1Char('\n')));
    // The lines are complete before the signal goes out. A receiver that starts the next import at
    // once clears the path lists, but not this report.
    Q_EMIT ImportFinished();
    if (!lines.isEmpty())
        invoice_report::OpenImportReport(lines, this);
    // This also tells the receiver of an import that brought nothing into an empty list, for
    // instance when each file was damaged or no invoice.
    if (m_list.All().empty())
        Q_EMIT ListEmptied();
}
