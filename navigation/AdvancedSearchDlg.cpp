#include "navigation/AdvancedSearchDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "contracts/IHost.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "engine/IPD_TextPage.h"
#include "navigation/NavText.h"
#include "services/LangService.h"

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kPageRole = Qt::UserRole + 1;
constexpr int kRectRole = Qt::UserRole + 2;

AdvancedSearchSource SourceOf(IDocument* document)
{
    auto* doc = dynamic_cast<COrvendPDFDoc*>(document);
    return {document->GetPathName(), doc ? doc->GetOpenPassword() : QString()};
}

}  // namespace

CAdvancedSearchDlg::CAdvancedSearchDlg(const CNavContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_pages(new QStackedWidget(this))
{
    setWindowTitle(LangText(34350));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_pages);

    auto* options = new QWidget(m_pages);
    auto* form = new QVBoxLayout(options);
    form->addWidget(new QLabel(LangText(62069), options));
    m_scope = new QButtonGroup(options);
    const unsigned scopes[] = {62070u, 62071u, 62072u};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(LangText(scopes[i]), options);
        m_scope->addButton(radio, i);
        form->addWidget(radio);
    }
    m_scope->button(kCurrentDocument)->setChecked(true);
    auto* folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(options);
    m_folder->setEnabled(false);
    m_browse = new QPushButton(QStringLiteral("..."), options);
    m_browse->setEnabled(false);
    folderRow->addWidget(m_folder);
    folderRow->addWidget(m_browse);
    form->addLayout(folderRow);
    form->addWidget(new QLabel(LangText(33102), options));
    m_text = new QLineEdit(options);
    form->addWidget(m_text);
    m_matchCase = new QCheckBox(LangText(62073), options);
    m_wholeWords = new QCheckBox(LangText(62074), options);
    form->addWidget(m_matchCase);
    form->addWidget(m_wholeWords);
    auto* buttons = new QHBoxLayout;
    m_searchButton = new QPushButton(LangText(33102), options);
    m_searchButton->setEnabled(false);
    m_searchButton->setDefault(true);
    auto* cancel = new QPushButton(LangText(34604), options);
    buttons->addWidget(m_searchButton);
    buttons->addWidget(cancel);
    form->addLayout(buttons);
    m_pages->addWidget(options);

    auto* results = new QWidget(m_pages);
    auto* list = new QVBoxLayout(results);
    m_location = new QLabel(results);
    m_count = new QLabel(results);
    m_stopButton = new QPushButton(results);
    m_tree = new QTreeWidget(results);
    m_tree->setHeaderHidden(true);
    list->addWidget(m_location);
    list->addWidget(m_count);
    list->addWidget(m_stopButton);
    list->addWidget(m_tree);
    m_pages->addWidget(results);

    connect(m_scope, &QButtonGroup::idClicked, this, &CAdvancedSearchDlg::SetScope);
    connect(m_browse, &QPushButton::clicked, this,
            [this] { m_folder->setText(QFileDialog::getExistingDirectory(this, NavText(62075), m_folder->text())); });
    connect(m_text, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_searchButton->setEnabled(!text.trimmed().isEmpty()); });
    connect(m_text, &QLineEdit::returnPressed, this, &CAdvancedSearchDlg::StartSearch);
    connect(m_searchButton, &QPushButton::clicked, this, &CAdvancedSearchDlg::StartSearch);
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        if (m_running)
            StopSearch();
        else
            ShowOptions();
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { GoToHit(item); });
    resize(420, 560);
}

CAdvancedSearchDlg::~CAdvancedSearchDlg()
{
    m_run.reset();
}

void CAdvancedSearchDlg::SetScope(int scope)
{
    if (QAbstractButton* button = m_scope->button(scope))
        button->setChecked(true);
    // The folder line opens with the folder scope and stays open after it.
    if (scope == kFolder) {
        m_folder->setEnabled(true);
        m_browse->setEnabled(true);
    }
}

bool CAdvancedSearchDlg::StartSearch()
{
    const QString text = m_text->text().trimmed();
    if (text.isEmpty())
        return false;
    m_run.reset();
    m_tree->clear();
    // What to search is decided here, on the UI thread: paths and passwords of the documents,
    // never the documents themselves.
    QList<AdvancedSearchSource> documents;
    QString folder;
    QString location;
    const int scope = m_scope->checkedId();
    IHost* host = m_context.host;
    if (scope == kCurrentDocument) {
        IDocument* active = host ? host->GetActiveDocument() : nullptr;
        if (!active)
            active = m_context.document;
        if (active && !active->GetPathName().isEmpty()) {
            documents.append(SourceOf(active));
            location = active->GetPathName();
        }
    } else if (scope == kOpenDocuments) {
        location = m_scope->button(kOpenDocuments)->text();
        for (IDocument* document : host ? host->GetOpenDocuments() : QList<IDocument*>{})
            if (!document->GetPathName().isEmpty())
                documents.append(SourceOf(document));
    } else {
        folder = m_folder->text();
        location = folder;
    }
    m_location->setText(LangText(62076).arg(text, location));
    m_count->setText(QString());
    m_stopButton->setText(NavText(34352));
    m_pages->setCurrentIndex(1);
    m_running = true;
    const int flags =
        (m_matchCase->isChecked() ? PD_FIND_MATCH_CASE : 0) | (m_wholeWords->isChecked() ? PD_FIND_WHOLE_WORDS : 0);
    CAdvancedSearchRun::Callbacks callbacks;
    callbacks.documentHits = [this](const QString& path, const QList<AdvancedSearchHit>& hits) {
        AddDocument(path, hits);
    };
    callbacks.counts = [this](int documentCount, int hitCount) {
        m_count->setText(LangText(62077).arg(documentCount).arg(hitCount));
    };
    callbacks.finished = [this] { Finished(); };
    m_run = std::make_unique<CAdvancedSearchRun>(this, documents, folder, text, flags, callbacks);
    return true;
}

void CAdvancedSearchDlg::StopSearch()
{
    if (m_run)
        m_run->Stop();
    m_running = false;
    m_stopButton->setText(LangText(62078));
}

void CAdvancedSearchDlg::Finished()
{
    m_running = false;
    m_stopButton->setText(LangText(62078));
}

void CAdvancedSearchDlg::ShowOptions()
{
    m_run.reset();
    m_tree->clear();
    m_pages->setCurrentIndex(0);
}

void CAdvancedSearchDlg::AddDocument(const QString& path, const QList<AdvancedSearchHit>& hits)
{
    auto* documentItem = new QTreeWidgetItem(m_tree, {path});
    documentItem->setData(0, kPathRole, path);
    for (const AdvancedSearchHit& hit : hits) {
        auto* hitItem = new QTreeWidgetItem(documentItem, {hit.context});
        hitItem->setData(0, kPathRole, path);
        hitItem->setData(0, kPageRole, hit.page);
        QVariantList rects;
        for (const FloatRect& r : hit.rects)
            rects.append(QVariant::fromValue(QList<float>{r.left, r.bottom, r.right, r.top}));
        hitItem->setData(0, kRectRole, rects);
    }
}

void CAdvancedSearchDlg::GoToHit(QTreeWidgetItem* item)
{
    if (!item || !m_context.host)
        return;
    QTreeWidgetItem* hit = item->parent() ? item : item->child(0);
    const QString path = item->data(0, kPathRole).toString();
    IDocument* document = m_context.host->OpenDocumentFile(path);
    if (!document || !hit)
        return;
    const int page = hit->data(0, kPageRole).toInt();
    const QVariantList rects = hit->data(0, kRectRole).toList();
    IPage* wrapper = document->GetPage(page);
    auto* view = wrapper ? CPageViewFacade::ViewOf(wrapper->GetView()) : nullptr;
    if (!view || rects.isEmpty())
        return;
    const QList<float> r = rects.first().value<QList<float>>();
    if (r.size() != 4)
        return;
    const FloatRect rect{r[0], r[1], r[2], r[3]};
    view->ScrollToPageRect(page, &rect);
}
