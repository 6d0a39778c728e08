#include "home/StartPageWnd.h"

#include <algorithm>

#include "home/StartActionArea.h"
#include "home/StartToolTile.h"
#include "home/cloud/CloudFileListWnd.h"
#include "home/cloud/CloudPageWnd.h"
#include "home/lists/ClassicPageWnd.h"
#include "home/lists/FileListWnd.h"
#include "home/lists/StarFileListWnd.h"
#include "home/lists/ThumbnailCache.h"

#include "online/AccountClient.h"
#include "services/LangService.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kPageColor(219, 218, 219);

struct CategoryRow {
    unsigned command;
    int panel;
    const char* icon;
};
const CategoryRow kCategories[] = {
    {34260, CStartPageWnd::RecentPanel, "FileItemTools/RecentIcon.pdf"},
    {34264, CStartPageWnd::StarredPanel, "FileItemTools/starred.pdf"},
    {34265, CStartPageWnd::CloudPanel, "FileItemTools/filecloud.pdf"},
    {34266, CStartPageWnd::ClassifiedPanel, "FileItemTools/classicIcon.pdf"},
};

struct ToolRow {
    unsigned command, titleId, descriptionId;
    const char* icon;
};
const ToolRow kTools[] = {
    {33947, 33947, 34353, "HomeTools/Edit.pdf"},
    {33948, 33948, 34354, "HomeTools/CreatePDF.pdf"},
    {33953, 34413, 34414, "HomeTools/CovertWord.pdf"},
    {33949, 33949, 34355, "HomeTools/CombinPDF.pdf"},
    {33950, 33950, 34356, "HomeTools/SplitPDF.pdf"},
    {34173, 12828, 33062, "HomeTools/CmprsBig.pdf"},
    {33970, 65832, 65833, "HomeTools/OfdToPdf.pdf"},
    {34462, 34462, 66000, "HomeTools/Invoice.pdf"},
};

QLabel* Heading(unsigned id, QWidget* parent)
{
    auto* label = new QLabel(LangText(id), parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgb(153,153,153)"));
    return label;
}

}  // namespace

CStartPageWnd::CStartPageWnd(const CStartPageServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("StartPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kPageColor);
    setPalette(palette);
    m_thumbnails = new CThumbnailCache(this);
    InitQueue();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakeCategoryColumn());
    m_panels = new QStackedWidget(this);
    // A window too short for the open area, the tiles (taller in long languages) and the list
    // scrolls the panel rather than squeezing the tiles' texts.
    auto* scroller = new QScrollArea(m_panels);
    scroller->setObjectName(QStringLiteral("StartRecentScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setWidget(MakeRecentPanel());
    scroller->viewport()->setAutoFillBackground(false);
    scroller->widget()->setAutoFillBackground(false);
    m_panels->addWidget(scroller);
    m_recentPanel = scroller;
    layout->addWidget(m_panels, 1);
}

QWidget* CStartPageWnd::PanelWidget(int panel) const
{
    switch (panel) {
    case RecentPanel: return m_recentPanel;
    case StarredPanel: return m_starred;
    case CloudPanel: return m_cloud;
    case ClassifiedPanel: return m_classic;
    default: return nullptr;
    }
}

QWidget* CStartPageWnd::EnsurePanel(int panel) const
{
    if (QWidget* made = PanelWidget(panel))
        return made;
    auto* page = const_cast<CStartPageWnd*>(this);
    QWidget* widget = nullptr;
    if (panel == StarredPanel)
        widget = page->m_starred = new CStarFileListWnd(&page->m_services, m_thumbnails, m_panels);
    else if (panel == CloudPanel)
        widget = page->m_cloud = new CCloudPageWnd(&page->m_services, m_thumbnails, m_panels);
    else if (panel == ClassifiedPanel)
        widget = page->m_classic = new CClassicPageWnd(&page->m_services, m_thumbnails, m_panels);
    if (widget)
        m_panels->addWidget(widget);
    return widget;
}

CStarFileListWnd* CStartPageWnd::StarredList() const
{
    EnsurePanel(StarredPanel);
    return m_starred;
}

CCloudPageWnd* CStartPageWnd::CloudPage() const
{
    EnsurePanel(CloudPanel);
    return m_cloud;
}

CClassicPageWnd* CStartPageWnd::ClassicPage() const
{
    EnsurePanel(ClassifiedPanel);
    return m_classic;
}

CStartPageWnd::~CStartPageWnd()
{
    EndQueueWorkers();
}

QWidget* CStartPageWnd::MakeCategoryColumn()
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(8, 32, 8, 8);
    layout->setSpacing(12);
    auto* group = new QButtonGroup(column);
    group->setExclusive(true);
    for (const CategoryRow& row : kCategories) {
        auto* button = new QToolButton(column);
        button->setText(LangText(row.command));
        button->setObjectName(QStringLiteral("Category%1").arg(row.command));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(QIcon(QPixmap::fromImage(
            LoadPdfIcon(CSkinImageCache::GetInstance()->SkinFilePath(QString::fromLatin1(row.icon)), 24, 24))));
        button->setIconSize(QSize(24, 24));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // As wide as its text needs, so no language's name is cut.
        button->setMinimumWidth(std::max(140, 24 + 6 + button->fontMetrics().horizontalAdvance(button->text()) + 24));
        button->setChecked(row.panel == RecentPanel);
        group->addButton(button);
        layout->addWidget(button);
        m_categoryButtons << button;
        const int panel = row.panel;
        connect(button, &QToolButton::clicked, this, [this, panel] { ShowPanel(panel); });
    }
    layout->addStretch();
    return column;
}

QWidget* CStartPageWnd::MakeRecentPanel()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(8);
    layout->addWidget(Heading(33942, panel));
    CStartActionArea::Look look;
    look.picture = QStringLiteral("HomeTools/Open.pdf");
    look.titleId = 33942;
    look.hintId = 33943;
    look.ground = kPageColor;
    look.height = 126;
    look.acceptsDrops = true;
    m_openArea = new CStartActionArea(look, panel);
    m_openArea->setObjectName(QStringLiteral("StartOpenArea"));
    connect(m_openArea, &CStartActionArea::Clicked, this, [this] {
        if (m_services.fileOpenCommand)
            m_services.fileOpenCommand();
    });
    connect(m_openArea, &CStartActionArea::FilesDropped, this, [this](const QStringList& paths) {
        for (const QString& path : paths)
            if (m_services.openFile)
                m_services.openFile(path);
    });
    layout->addWidget(m_openArea);
    layout->addSpacing(12);
    layout->addWidget(Heading(33944, panel));
    auto* tiles = new QGridLayout;
    tiles->setSpacing(8);
    // Four tiles a row: a tile keeps room for its title and description in any language.
    constexpr int kTilesPerRow = 4;
    int index = 0;
    for (const ToolRow& row : kTools) {
        auto* tile = new CStartToolTile(row.command, LangText(row.titleId), LangText(row.descriptionId),
                                        QString::fromLatin1(row.icon), panel);
        const unsigned command = row.command;
        connect(tile, &CStartToolTile::clicked, this, [this, command] { OnTile(command); });
        tiles->addWidget(tile, index / kTilesPerRow, index % kTilesPerRow);
        ++index;
        m_tiles << tile;
    }
    CStartToolTile::MakeGroup(m_tiles);
    layout->addLayout(tiles);
    m_recent = new CFileListWnd(&m_services, m_thumbnails, panel);
    layout->addWidget(m_recent, 1);
    return panel;
}

// The batch dialog each batch tile opens: mode, operation key, title and the results' suffix.
struct BatchTile {
    unsigned command;
    int mode;
    const char* key;
    unsigned title;
    const char* suffix;
};
const BatchTile kBatchTiles[] = {
    {33948, 2, "", 33948, ".pdf"},         {33949, 8, "combin", 33949, ".pdf"},
    {33950, 9, "split", 33950, ".pdf"},    {33953, 1, "pdf-to-word", 34031, ".docx"},
    {34173, 10, "compress", 12828, ".pdf"},
};

void CStartPageWnd::OnTile(unsigned command)
{
    if (command == 33947) {
        if (m_services.editPdf)
            m_services.editPdf();
        return;
    }
    // While the queue converts, the conversion tile waits for it.
    if (command == 33953 && m_queueMode != kQueueIdle)
        return;
    for (const BatchTile& tile : kBatchTiles)
        if (tile.command == command) {
            if (m_services.runBatch)
                m_services.runBatch(window(), tile.mode, QString::fromLatin1(tile.key), tile.title,
                                    QString::fromLatin1(tile.suffix));
            return;
        }
    if (m_services.runCommand)
        m_services.runCommand(command);
}

void CStartPageWnd::ShowPanel(int panel)
{
    if (panel < RecentPanel || panel > ClassifiedPanel)
        return;
    m_panel = panel;
    m_panels->setCurrentWidget(EnsurePanel(panel));
    for (int i = 0; i < m_categoryButtons.size(); ++i)
        m_categoryButtons[i]->setChecked(kCategories[i].panel == panel);
}

void CStartPageWnd::OnAccountChanged()
{
    if (!m_cloud || !m_cloud->isVisible())
        return;
    if (m_services.account && m_services.account->IsLoggedIn())
        m_cloud->List()->Refresh();
    else
        m_cloud->List()->ShowSignedOut();
}

QToolButton* CStartPageWnd::CategoryButton(unsigned command) const
{
    for (QToolButton* button : m_categoryButtons)
        if (button->objectName() == QStringLiteral("Category%1").arg(command))
            return button;
    return nullptr;
}

CStartToolTile* CStartPageWnd::Tile(unsigned command) const
{
    for (CStartToolTile* tile : m_tiles)
        if (tile->Command() == command)
            return tile;
    return nullptr;
}
