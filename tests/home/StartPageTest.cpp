// The start page as the user meets it in the real main window: the recent list with its cards,
// the star, pin, rename, removal and clear, the starred list, categories and their files, and the
// cloud documents against a real orvend-service on loopback. Real mouse and key events throughout.
#include "common/MainFrameTestSupport.h"
#include "common/ServiceProcess.h"
#include "common/WaitFor.h"

#include "contracts/CommandIds.h"
#include "home/FileListStore.h"
#include "home/StartActionArea.h"
#include "home/StartPageWnd.h"
#include "home/StartToolTile.h"
#include "home/cloud/CloudFileListWnd.h"
#include "uikit/LoadingWnd.h"
#include "home/cloud/CloudPageWnd.h"
#include "home/lists/CategoryListWnd.h"
#include "home/lists/ClassicFileListWnd.h"
#include "home/lists/ClassicPageWnd.h"
#include "home/lists/FileListWnd.h"
#include "home/lists/StarFileListWnd.h"
#include "home/lists/ThumbnailCache.h"
#include "document/model/OrvendPDFDoc.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "online/AccountClient.h"
#include "online/LoginDlg.h"
#include "services/AppSettings.h"
#include "services/LangService.h"
#include "uikit/UiButton.h"
#include "common/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolButton>

#include <functional>

using mainframe_test::CRunningProgram;
using mainframe_test::ScratchPath;
using mainframe_test::WriteTextPdf;

namespace {

using orvend::test::WaitFor;

QString Folder(const char* name)
{
    return QString::fromStdString(orvend::test::MakeScratchDir(name));
}

class StartPage : public CRunningProgram {
protected:
    void SetUp() override
    {
        for (const char* list : {"RecentFiles", "StarFile", "CloudFile", "ClassicMgr"})
            CAppSettings().DeleteSection(QString::fromLatin1(list));
        CRunningProgram::SetUp();
    }
    CStartPageWnd* Page() const { return qobject_cast<CStartPageWnd*>(Frame()->GetStartPage()); }
    CFileItemView* RecentView() const { return Page()->RecentList()->View(); }
    // Opens the files with a click on the start page's open area (the main window's File Open),
    // then goes back to the start page with its title-bar element.
    void OpenFiles(const QStringList& paths)
    {
        for (const QString& path : paths) {
            if (!Page()->isVisible())
                GoHome();
            m_filesToOpen = {path};
            Click(Page()->OpenArea(), Page()->OpenArea()->rect().center());
            // The opening may finish a few turns of the event loop later on a busy machine.
            ASSERT_TRUE(WaitFor([&] { return CFileListStore().IsRecentFile(QFileInfo(path).absoluteFilePath()); }))
                << path.toStdString();
            ProcessEvents();
        }
        GoHome();
    }
    void GoHome()
    {
        CTitleBar* bar = Frame()->GetTitleBar();
        CUiButton* start = bar->FindTitleBarElement(cmd::kStartPage);
        ASSERT_NE(start, nullptr);
        Click(bar, start->GetRect().center());
        ProcessEvents();
        ASSERT_TRUE(Page()->isVisible());
    }
    void ClickCategory(unsigned command)
    {
        QToolButton* button = Page()->CategoryButton(command);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ProcessEvents();
    }
    // Hovers the item and clicks its "more" button; the menu that opens gets command.
    void ItemMenu(CFileItemView* view, int index, unsigned command)
    {
        QTest::mouseMove(view, view->ItemRect(index).center());
        AnswerNextMenu(command);
        Click(view, view->MoreRect(index).center());
        ProcessEvents();
    }
    // A right click on the item; the menu that opens gets command.
    void ContextMenu(CFileItemView* view, int index, unsigned command)
    {
        AnswerNextMenu(command);
        Click(view, view->ItemRect(index).center(), Qt::RightButton);
        ProcessEvents();
    }
    static int IndexOf(CFileItemView* view, const QString& name)
    {
        for (int i = 0; i < view->Count(); ++i)
            if (view->Items()[i].name == name)
                return i;
        return -1;
    }
    // The next message box gets button.
    void AnswerNextMessage(QMessageBox::StandardButton button)
    {
        AnswerNextModal([button](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr) << window->metaObject()->className();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
    }
    QStringList MakePdfs(const QString& folder, const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names) {
            paths << folder + "/" + name;
            EXPECT_TRUE(WriteTextPdf(paths.back(), {{name}}));
        }
        return paths;
    }
};

// Only the recent panel is made with the page; each other panel is made when its category is
// first clicked, and shows at once, its lists' header buttons with their pictures.
TEST_F(StartPage, TheOtherPanelsAreMadeWhenTheirCategoryIsFirstClicked)
{
    ASSERT_NE(Page(), nullptr);
    ASSERT_TRUE(Page()->isVisible());
    const struct {
        unsigned command;
        int panel;
    } categories[] = {{34264, CStartPageWnd::StarredPanel},
                      {34265, CStartPageWnd::CloudPanel},
                      {34266, CStartPageWnd::ClassifiedPanel}};
    for (const auto& category : categories)
        EXPECT_FALSE(Page()->HasPanel(category.panel)) << category.command;
    for (const auto& category : categories) {
        SCOPED_TRACE(category.command);
        ClickCategory(category.command);
        ASSERT_TRUE(Page()->HasPanel(category.panel));
        EXPECT_EQ(Page()->CurrentPanel(), category.panel);
        QWidget* shown = category.panel == CStartPageWnd::StarredPanel ? static_cast<QWidget*>(Page()->StarredList())
            : category.panel == CStartPageWnd::CloudPanel               ? static_cast<QWidget*>(Page()->CloudPage())
                                                                        : static_cast<QWidget*>(Page()->ClassicPage());
        EXPECT_TRUE(shown->isVisible());
        const QList<QToolButton*> buttons = shown->findChildren<QToolButton*>();
        int headerButtons = 0;
        for (QToolButton* button : buttons) {
            if (!button->objectName().startsWith(QStringLiteral("HeaderButton")))
                continue;
            ++headerButtons;
            EXPECT_FALSE(button->icon().pixmap(button->iconSize()).isNull()) << button->objectName().toStdString();
        }
        EXPECT_GT(headerButtons, 0);
    }
    ClickCategory(34260);
    EXPECT_EQ(Page()->CurrentPanel(), CStartPageWnd::RecentPanel);
    EXPECT_TRUE(Page()->RecentList()->isVisible());
}

TEST_F(StartPage, RecentFilesAreListedWithFirstPagesRenderedOffTheUiThread)
{
    const QStringList paths = MakePdfs(Folder("recent"), {"one.pdf", "two.pdf", "three.pdf"});
    OpenFiles(paths);
    ASSERT_EQ(RecentView()->Count(), 3);
    EXPECT_EQ(RecentView()->Items()[0].name, QStringLiteral("three.pdf"));
    EXPECT_FALSE(RecentView()->Items()[0].sizeText.isEmpty());

    QTest::mouseClick(Page()->RecentList()->HeaderButton(homecmd::kIconMode), Qt::LeftButton);
    EXPECT_EQ(RecentView()->Mode(), CFileItemView::IconMode);
    // Asked on the UI thread, the picture is not there yet: a worker renders it.
    bool pending = false;
    CThumbnailCache* thumbnails = Page()->Thumbnails();
    const QString fresh = MakePdfs(Folder("recent-fresh"), {"fresh.pdf"}).first();
    EXPECT_TRUE(thumbnails->Find(fresh, 140, 160, &pending).isNull());
    EXPECT_TRUE(pending);
    ASSERT_TRUE(WaitFor([&] { return !thumbnails->Find(paths[0], 140, 160, &pending).isNull(); }));
    ASSERT_TRUE(WaitFor([&] { return !thumbnails->Find(fresh, 140, 160, &pending).isNull(); }));
    // Kept: a list filled again finds it at once.
    Page()->RecentList()->BuildItems();
    EXPECT_FALSE(thumbnails->Find(paths[0], 140, 160, &pending).isNull());
    EXPECT_FALSE(pending);
    const QImage card = RecentView()->grab().toImage();
    EXPECT_FALSE(card.isNull());
}

TEST_F(StartPage, StarPinRenameRemoveAndClear)
{
    const QString folder = Folder("recent-edit");
    const QStringList paths = MakePdfs(folder, {"a.pdf", "report.v2.pdf", "c.pdf"});
    OpenFiles(paths);
    CFileItemView* view = RecentView();
    ASSERT_EQ(view->Count(), 3);

    // The star button of a row.
    int report = IndexOf(view, QStringLiteral("report.v2.pdf"));
    QTest::mouseMove(view, view->ItemRect(report).center());
    Click(view, view->StarRect(report).center());
    EXPECT_TRUE(CFileListStore().IsStarFile(paths[1]));
    ClickCategory(34264);
    CFileItemView* starred = Page()->StarredList()->View();
    ASSERT_EQ(starred->Count(), 1);
    // Unstarred in the starred list, the file leaves it at once.
    QTest::mouseMove(starred, starred->ItemRect(0).center());
    Click(starred, starred->StarRect(0).center());
    EXPECT_EQ(starred->Count(), 0);
    EXPECT_FALSE(CFileListStore().IsStarFile(paths[1]));
    ClickCategory(34260);
    report = IndexOf(view, QStringLiteral("report.v2.pdf"));
    EXPECT_FALSE(view->Items()[report].starred);
    ItemMenu(view, report, homecmd::kStar);
    EXPECT_TRUE(CFileListStore().IsStarFile(paths[1]));

    // Pin: the file goes to the top and stays there when another file is opened.
    const int a = IndexOf(view, QStringLiteral("a.pdf"));
    ItemMenu(view, a, homecmd::kPin);
    ASSERT_EQ(view->Items()[0].name, QStringLiteral("a.pdf"));
    EXPECT_TRUE(view->Items()[0].pinned);
    OpenFiles(MakePdfs(folder, {"d.pdf"}));
    EXPECT_EQ(view->Items()[0].name, QStringLiteral("a.pdf"));
    EXPECT_EQ(view->Items()[1].name, QStringLiteral("d.pdf"));

    // Rename: one name component; the extension and the star stay with the file.
    report = IndexOf(view, QStringLiteral("report.v2.pdf"));
    QStringList refusals;
    AnswerNextModal([&refusals](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>();
        EXPECT_EQ(edit->text(), QStringLiteral("report.v2"));
        QPushButton* ok = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == LangText(34603))
                ok = button;
        for (const char* bad : {"../evil", "a\\b", "..", "CON"}) {
            edit->setText(QString::fromLatin1(bad));
            QTest::mouseClick(ok, Qt::LeftButton);
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible() && label->text() == LangText(65804))
                    refusals << QString::fromLatin1(bad);
        }
        edit->setText(QStringLiteral("final"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ItemMenu(view, report, homecmd::kRename);
    EXPECT_EQ(refusals.size(), 4) << refusals.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(paths[1]));
    EXPECT_TRUE(QFile::exists(folder + "/final.pdf"));
    EXPECT_FALSE(QFile::exists(QFileInfo(folder).absolutePath() + "/evil.pdf"));
    EXPECT_GE(IndexOf(view, QStringLiteral("final.pdf")), 0);
    EXPECT_TRUE(CFileListStore().IsStarFile(folder + "/final.pdf"));
    EXPECT_TRUE(view->Items()[IndexOf(view, QStringLiteral("final.pdf"))].starred);

    // Remove the record: the file stays on disk and leaves the starred list too.
    ItemMenu(view, IndexOf(view, QStringLiteral("final.pdf")), homecmd::kRemoveRecord);
    EXPECT_EQ(IndexOf(view, QStringLiteral("final.pdf")), -1);
    EXPECT_TRUE(QFile::exists(folder + "/final.pdf"));
    EXPECT_FALSE(CFileListStore().IsStarFile(folder + "/final.pdf"));

    // A file that is gone is shown marked; the prune button takes it out.
    QFile::remove(paths[2]);
    Page()->RecentList()->BuildItems();
    ASSERT_GE(IndexOf(view, QStringLiteral("c.pdf")), 0);
    EXPECT_TRUE(view->Items()[IndexOf(view, QStringLiteral("c.pdf"))].missing);
    QTest::mouseClick(Page()->RecentList()->HeaderButton(homecmd::kPrune), Qt::LeftButton);
    EXPECT_EQ(IndexOf(view, QStringLiteral("c.pdf")), -1);

    // Clear asks first: No keeps the list, Yes empties it.
    const int before = view->Count();
    AnswerNextMessage(QMessageBox::No);
    QTest::mouseClick(Page()->RecentList()->HeaderButton(homecmd::kClear), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(view->Count(), before);
    AnswerNextMessage(QMessageBox::Yes);
    QTest::mouseClick(Page()->RecentList()->HeaderButton(homecmd::kClear), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(view->Count(), 0);
    EXPECT_EQ(CFileListStore().GetRecentFileCount(), 0);
}

TEST_F(StartPage, KeysOpenTheCurrentFileAndTheOpenArea)
{
    const QStringList paths = MakePdfs(Folder("recent-keys"), {"k1.pdf", "k2.pdf"});
    OpenFiles(paths);
    CFileItemView* view = RecentView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    const int tabs = TabCount();
    ASSERT_EQ(view->Current(), 1);
    QTest::keyClick(view, Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(ActiveDocument() ? QFileInfo(ActiveDocument()->GetPathName()).fileName() : QString(), QStringLiteral("k1.pdf"));
    EXPECT_EQ(TabCount(), tabs);  // already open: its tab comes forward
    GoHome();
    // The open area runs the main window's File Open; a press outside released inside does not.
    const int calls = m_chooserCalls;
    m_filesToOpen.clear();
    Click(Page()->OpenArea(), Page()->OpenArea()->rect().center());
    ProcessEvents();
    EXPECT_EQ(m_chooserCalls, calls + 1);
    QTest::mousePress(Page(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseRelease(Page()->OpenArea(), Qt::LeftButton, Qt::NoModifier, Page()->OpenArea()->rect().center());
    EXPECT_EQ(m_chooserCalls, calls + 1);
    EXPECT_TRUE(Page()->Tile(33947)->isEnabled());
    // The combine tile opens the batch dialog under its own title (each window it opens is
    // closed in turn).
    QStringList titles;
    std::function<void()> closeNext = [&titles, &closeNext] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* modal = qobject_cast<QDialog*>(dialog);
        if (!modal || titles.size() > 5)
            return;
        titles << modal->windowTitle();
        QTimer::singleShot(50, closeNext);
        modal->reject();
    };
    QTimer::singleShot(200, closeNext);
    Click(Page()->Tile(33949), Page()->Tile(33949)->rect().center());
    ProcessEvents();
    EXPECT_TRUE(titles.contains(LangText(33949))) << titles.join(u'|').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A tile's title and description wrap inside the tile at any width: a word longer than the room
// (a German compound, Thai written without spaces) is broken inside itself rather than cut at
// the tile's edge, and the tile is tall enough for every line. A word that fits the tile's width
// is kept whole: the texts then go under the icon.
TEST_F(StartPage, TileTextsWrapInsideTheTileInEveryLanguage)
{
    const struct {
        const char* title;
        const char* description;
    } cases[] = {
        {"Rechnungsassistent", "Mehrwertsteuer-Rechnungen (China) erkennen, sortieren und exportieren"},
        {"PDFs zusammenführen", "Mehrere PDFs zusammenführen"},
        {"ผู้ช่วยใบกำกับภาษีมูลค่าเพิ่ม", "จดจำจัดเรียงและส่งออกใบกำกับภาษีมูลค่าเพิ่ม"},
        {"Помощник по счетам-фактурам", "Распознавание, сортировка и экспорт счетов-фактур"},
    };
    const auto laidOutHeight = [](const QFont& font, const QString& text, int width) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        return height;
    };
    CStartToolTile* real = Page()->Tile(33949);
    for (const auto& c : cases) {
        for (int width : {160, 190, 240}) {
            CStartToolTile tile(33949, QString::fromUtf8(c.title), QString::fromUtf8(c.description),
                                QStringLiteral("HomeTools/CombinPDF.pdf"), nullptr);
            tile.setFont(real->font());
            tile.resize(width, tile.heightForWidth(width));
            QFont bold = tile.font();
            bold.setBold(true);
            const QRect title = tile.TitleRect(), description = tile.DescriptionRect();
            const QString what = QStringLiteral("%1 at %2 px").arg(QString::fromUtf8(c.title)).arg(width);
            EXPECT_TRUE(tile.rect().contains(title) && tile.rect().contains(description)) << what.toStdString();
            EXPECT_GE(title.height() + 1, laidOutHeight(bold, tile.text(), title.width())) << what.toStdString();
            EXPECT_GE(description.height() + 1, laidOutHeight(tile.font(), QString::fromUtf8(c.description), description.width()))
                << what.toStdString();
            EXPECT_GT(description.top(), title.bottom()) << what.toStdString();
            // A word is broken only when even the tile's whole width is too narrow for it.
            QTextBoundaryFinder words(QTextBoundaryFinder::Line, tile.text());
            for (qsizetype start = 0, end = words.toNextBoundary(); end >= 0; start = end, end = words.toNextBoundary()) {
                const QString word = tile.text().mid(start, end - start).trimmed();
                const int need = QFontMetrics(bold).horizontalAdvance(word);
                if (need <= width - 20) {
                    EXPECT_LE(need, title.width()) << what.toStdString() << ": '" << word.toStdString() << "' is broken";
                }
            }
            if (QFontMetrics(bold).horizontalAdvance(tile.text()) > title.width()) {
                EXPECT_GT(title.height(), QFontMetrics(bold).height()) << what.toStdString() << ": the title wraps";
            }
        }
    }
}

// In a short window the empty recent list still shows its picture and both texts whole: the
// page scrolls around it instead of squeezing it.
// A tile clicked opens its window; once that is closed and the pointer has left the tile, the
// tile is drawn white again, not in the hover colour.
TEST_F(StartPage, ATileIsDrawnPlainAgainOnceItsWindowClosedAndThePointerLeft)
{
    CStartToolTile* tile = Page()->Tile(33949);
    ASSERT_NE(tile, nullptr);
    const QPoint ground(4, tile->height() - 4);
    const QColor plain = tile->grab().toImage().pixelColor(ground);
    AnswerNextModal([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    Click(tile, tile->rect().center());
    ProcessEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_FALSE(m_seenModals.isEmpty()) << "the tile opened no window";
    QTest::mouseMove(Page(), QPoint(2, 2));
    ProcessEvents();
    EXPECT_EQ(tile->grab().toImage().pixelColor(ground), plain);
}

TEST_F(StartPage, AnEmptyRecentListKeepsRoomForItsTextsInAShortWindow)
{
    ASSERT_EQ(RecentView()->Count(), 0);
    for (const QSize size : {QSize(1024, 600), QSize(1024, 768), QSize(1400, 900)}) {
        Frame()->resize(size);
        ProcessEvents();
        const QWidget* viewport = RecentView()->parentWidget();
        EXPECT_GE(viewport->height(), RecentView()->minimumHeight()) << size.width() << "x" << size.height();
    }
}

TEST_F(StartPage, CategoriesHoldEachFileOnceAndAskBeforeTheyGo)
{
    const QStringList paths = MakePdfs(Folder("classic"), {"x.pdf", "y.pdf"});
    ClickCategory(34266);
    CClassicPageWnd* page = Page()->ClassicPage();
    CCategoryListWnd* categories = page->Categories();
    ASSERT_TRUE(categories->isVisible());
    QString title;
    AnswerNextModal([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        dialog->findChild<QLineEdit*>()->setText(QStringLiteral("Work\\1"));
        QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    QTest::mouseClick(categories->NewButton(), Qt::LeftButton);
    ProcessEvents();
    // The dialog is named as the button that opened it ("+ " and its name).
    EXPECT_EQ(QStringLiteral("+ ") + title, categories->NewButton()->text());
    ASSERT_EQ(categories->View()->Count(), 1);
    EXPECT_EQ(categories->View()->Items()[0].name, QStringLiteral("Work\\1"));
    EXPECT_EQ(CFileListStore().GetClassicGroupCount(), 1);

    // Open it with a double click; add the two files, then one of them again.
    CFileItemView* cards = categories->View();
    QTest::mouseDClick(cards, Qt::LeftButton, Qt::NoModifier, cards->ItemRect(0).center());
    ProcessEvents();
    CClassicFileListWnd* files = page->CategoryFiles();
    ASSERT_TRUE(files->isVisible());
    m_filesToOpen = paths;
    QTest::mouseClick(files->AddButton(), Qt::LeftButton);
    m_filesToOpen = {paths[0]};
    QTest::mouseClick(files->AddButton(), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(files->View()->Count(), 2);
    QFile::remove(paths[1]);
    files->BuildItems();
    EXPECT_TRUE(files->View()->Items()[1].missing);
    QTest::mouseClick(files->BackButton(), Qt::LeftButton);
    ProcessEvents();
    ASSERT_TRUE(categories->isVisible());

    // Removing the category asks first.
    AnswerNextMessage(QMessageBox::No);
    ContextMenu(categories->View(), 0, homecmd::kRemoveCategory);
    EXPECT_EQ(categories->View()->Count(), 1);
    AnswerNextMessage(QMessageBox::Yes);
    ContextMenu(categories->View(), 0, homecmd::kRemoveCategory);
    EXPECT_EQ(categories->View()->Count(), 0);
    EXPECT_EQ(CFileListStore().GetClassicGroupCount(), 0);
}

}  // namespace

namespace {

using orvend::test::ServiceProcess;

class CloudPage : public StartPage {
protected:
    explicit CloudPage(std::vector<std::string> serviceFlags = {}) : m_service(std::move(serviceFlags)) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_service.Start());
        qputenv("ORVEND_SERVICE_ADDRESS", QByteArray::fromStdString(m_service.Base()));
        QFile::remove(CAccountClient::DefaultSessionPath());
        StartPage::SetUp();
        m_documents = Folder("documents");
        Page()->Services().documentsFolder = [this] { return m_documents; };
        Page()->Services().chooseUploadFile = [this](QWidget*) { return m_upload; };
        Page()->Services().revealInFolder = [this](const QString& path) { m_revealed << path; };
    }
    void TearDown() override
    {
        StartPage::TearDown();
        QFile::remove(CAccountClient::DefaultSessionPath());
    }
    CAccountClient* Account() const { return Frame()->Services().account; }
    // Signs the program's account in with a mailed code (no password hash to compute: the tests
    // of a busy machine share its processors).
    bool SignIn()
    {
        const QString account = QStringLiteral("cloud@example.org");
        if (!SendLoginCode(account))
            return false;
        const QString code = QString::fromStdString(m_service.LastCode(account.toStdString()));
        return !code.isEmpty() && Account()->LoginWithCode(account, code) == 1;
    }
    CCloudFileListWnd* List() const { return Page()->CloudPage()->List(); }
    CFileItemView* View() const { return List()->View(); }
    void WaitForTransfers()
    {
        ASSERT_TRUE(WaitFor([this] { return !List()->IsTransferring() && !List()->IsLoading(); }));
        ProcessEvents(20);
    }
    void Refresh()
    {
        QTest::mouseClick(List()->HeaderButton(homecmd::kRefresh), Qt::LeftButton);
        WaitForTransfers();
    }
    void DoubleClick(int index)
    {
        QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, View()->ItemRect(index).center());
        ProcessEvents();
    }

    ServiceProcess m_service;
    QString m_documents, m_upload;
    QStringList m_revealed;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(CloudPage, UploadSyncStateNewVersionDownloadAndRemove)
{
    // Signed out: the list offers its sign-in button, which signs in with the account's dialog.
    ASSERT_EQ(m_service.Command({"account-add", "cloud@example.org"}, "correct horse\n"), 0);
    ClickCategory(34265);
    ASSERT_TRUE(List()->LoginButton()->isVisible());
    AnswerNextModal([](QWidget* window) {
        auto* dialog = qobject_cast<CLoginDlg*>(window);
        ASSERT_NE(dialog, nullptr);
        auto* account = dialog->findChild<QLineEdit*>(QStringLiteral("accountEdit"));
        account->setFocus();
        QTest::keyClicks(account, QStringLiteral("cloud@example.org"));
        QTest::keyClick(account, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([dialog] { return dialog->CurrentPage() == CLoginDlg::kPasswordPage; }));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("correct horse"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->isVisible(); }));
    });
    QTest::mouseClick(List()->LoginButton(), Qt::LeftButton);
    ASSERT_TRUE(Account()->IsLoggedIn());
    WaitForTransfers();
    EXPECT_EQ(View()->Count(), 0);
    EXPECT_FALSE(List()->LoginButton()->isVisible());

    // Upload through the upload area.
    m_upload = Folder("cloud-local") + "/Report.pdf";
    ASSERT_TRUE(WriteTextPdf(m_upload, {{"first"}}));
    Click(Page()->CloudPage()->UploadArea(), Page()->CloudPage()->UploadArea()->rect().center());
    WaitForTransfers();
    ASSERT_EQ(View()->Count(), 1);
    EXPECT_EQ(View()->Items()[0].name, QStringLiteral("Report.pdf"));
    const QString id = View()->Items()[0].fileId;
    EXPECT_EQ(CFileListStore().GetCloudCopyPath(id), m_upload);

    // Changed locally: the list says so, and opening it offers to update the cloud first.
    ASSERT_TRUE(WriteTextPdf(m_upload, {{"second", "version"}}));
    QFile touched(m_upload);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    touched.close();
    // While the list loads, the busy picture turns in its middle; it goes with the answer.
    QTest::mouseClick(List()->HeaderButton(homecmd::kRefresh), Qt::LeftButton);
    ASSERT_TRUE(List()->IsLoading());
    ASSERT_NE(List()->Spinner(), nullptr);
    EXPECT_TRUE(List()->Spinner()->isVisible());
    EXPECT_LE((List()->Spinner()->geometry().center() - List()->rect().center()).manhattanLength(), 2);
    EXPECT_TRUE(List()->Spinner()->Timer().isActive());
    WaitForTransfers();
    EXPECT_EQ(List()->Spinner(), nullptr);
    EXPECT_TRUE(List()->findChildren<CLoadingWnd*>().isEmpty());
    ASSERT_EQ(View()->Count(), 1);
    EXPECT_EQ(View()->Items()[0].cloudState, 2);
    AnswerNextModal([](QWidget* prompt) {
        auto* update = prompt->findChild<QPushButton*>(QStringLiteral("Button1725"));
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(update->text(), LangText(65815));
        QTest::mouseClick(update, Qt::LeftButton);
    });
    DoubleClick(0);
    WaitForTransfers();
    ASSERT_EQ(View()->Count(), 1);
    EXPECT_EQ(View()->Items()[0].cloudState, 0);
    CFileListStore listed;
    ASSERT_EQ(listed.LoadCloudFiles(Account()->Token()), 1);
    EXPECT_EQ(listed.GetCloudFileMd5(0), FileMd5Text(m_upload));

    // A fresh profile (no local copy on record): opening downloads into Documents and opens it.
    CAppSettings().DeleteSection(QStringLiteral("CloudFile"));
    const int tabs = TabCount();
    DoubleClick(0);
    WaitForTransfers();
    const QString downloaded = m_documents + "/OrvendPDF Cloud/Report.pdf";
    EXPECT_EQ(ReadAll(downloaded), ReadAll(m_upload));
    EXPECT_EQ(TabCount(), tabs + 1);
    EXPECT_EQ(CFileListStore().GetCloudCopyPath(id), downloaded);
    GoHome();
    ClickCategory(34265);
    WaitForTransfers();

    // Again without a record: the file there is not written over.
    CAppSettings().DeleteSection(QStringLiteral("CloudFile"));
    DoubleClick(0);
    WaitForTransfers();
    EXPECT_TRUE(QFile::exists(m_documents + "/OrvendPDF Cloud/Report (2).pdf"));
    GoHome();
    ClickCategory(34265);
    WaitForTransfers();

    // Two uploads at once: each has its own job and both documents arrive under their own names.
    const QString second = Folder("cloud-two") + "/Second.pdf";
    const QString third = Folder("cloud-three") + "/Third.pdf";
    ASSERT_TRUE(WriteTextPdf(second, {{"second"}}));
    ASSERT_TRUE(WriteTextPdf(third, {{"third"}}));
    m_upload = second;
    Click(Page()->CloudPage()->UploadArea(), Page()->CloudPage()->UploadArea()->rect().center());
    m_upload = third;
    Click(Page()->CloudPage()->UploadArea(), Page()->CloudPage()->UploadArea()->rect().center());
    WaitForTransfers();
    QStringList names;
    for (const CFileItem& item : View()->Items())
        names << item.name;
    EXPECT_TRUE(names.contains(QStringLiteral("Second.pdf")) && names.contains(QStringLiteral("Third.pdf")))
        << names.join(u' ').toStdString();
    ASSERT_EQ(listed.LoadCloudFiles(Account()->Token()), 3);
    Refresh();
    EXPECT_EQ(CFileListStore().GetCloudCopyPath(View()->Items()[IndexOf(View(), QStringLiteral("Third.pdf"))].fileId), third);
    for (const QString& name : {QStringLiteral("Second.pdf"), QStringLiteral("Third.pdf")}) {
        AnswerNextMessage(QMessageBox::Yes);
        ItemMenu(View(), IndexOf(View(), name), homecmd::kRemoveCloud);
        WaitForTransfers();
    }

    // Removal asks first; the local files stay.
    AnswerNextMessage(QMessageBox::Yes);
    ItemMenu(View(), 0, homecmd::kRemoveCloud);
    WaitForTransfers();
    EXPECT_EQ(View()->Count(), 0);
    EXPECT_TRUE(QFile::exists(downloaded));
    EXPECT_EQ(listed.LoadCloudFiles(Account()->Token()), 0);
}

TEST_F(CloudPage, ANameFromTheServiceLandsAsOneSafeNameInTheFolder)
{
    ASSERT_TRUE(SignIn());
    const QString pdf = Folder("cloud-hostile") + "/source.pdf";
    ASSERT_TRUE(WriteTextPdf(pdf, {{"hostile name"}}));
    const QByteArray bytes = ReadAll(pdf);
    ASSERT_FALSE(m_service.UploadDocument(Account()->Token().toStdString(), "../../x.pdf", bytes.toStdString()).empty());
    ClickCategory(34265);
    WaitForTransfers();
    ASSERT_EQ(View()->Count(), 1);
    DoubleClick(0);
    WaitForTransfers();
    EXPECT_EQ(ReadAll(m_documents + "/OrvendPDF Cloud/x.pdf"), bytes);
    EXPECT_FALSE(QFile::exists(QFileInfo(m_documents).absolutePath() + "/x.pdf"));
    EXPECT_FALSE(QFile::exists(m_documents + "/x.pdf"));
}

TEST_F(CloudPage, ALocallyChangedCopyIsNotReplacedWithoutAsking)
{
    ASSERT_TRUE(SignIn());
    ClickCategory(34265);
    WaitForTransfers();
    m_upload = Folder("cloud-keep") + "/Keep.pdf";
    ASSERT_TRUE(WriteTextPdf(m_upload, {{"cloud"}}));
    Click(Page()->CloudPage()->UploadArea(), Page()->CloudPage()->UploadArea()->rect().center());
    WaitForTransfers();
    ASSERT_EQ(View()->Count(), 1);
    ASSERT_TRUE(WriteTextPdf(m_upload, {{"my local work"}}));
    QFile touched(m_upload);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    touched.close();
    const QByteArray mine = ReadAll(m_upload);
    Refresh();
    AnswerNextMessage(QMessageBox::No);
    ItemMenu(View(), 0, homecmd::kUpdateFromCloud);
    WaitForTransfers();
    EXPECT_EQ(ReadAll(m_upload), mine);
    AnswerNextMessage(QMessageBox::Yes);
    ItemMenu(View(), 0, homecmd::kUpdateFromCloud);
    WaitForTransfers();
    EXPECT_NE(ReadAll(m_upload), mine);
}

// The file menu's "save to cloud" of an open document uploads it as a new cloud document.
TEST_F(CloudPage, SaveToCloudFromTheFileMenu)
{
    ASSERT_TRUE(SignIn());
    OpenFiles(MakePdfs(Folder("cloud-menu"), {"Menu.pdf"}));
    QTest::mouseDClick(RecentView(), Qt::LeftButton, Qt::NoModifier, RecentView()->ItemRect(0).center());
    ProcessEvents();
    ASSERT_NE(ActiveDocument(), nullptr);
    AnswerNextMenu(cmd::kSaveToCloud);
    ClickToolPane(cmd::kFileMenu);
    CFileListStore listed;
    ASSERT_TRUE(WaitFor([&] { return listed.LoadCloudFiles(Account()->Token()) == 1; }));
    EXPECT_EQ(listed.GetCloudFileName(0), QStringLiteral("Menu.pdf"));
    EXPECT_EQ(listed.GetCloudCopyPath(listed.GetCloudFileId(0)), ActiveDocument()->GetPathName());
}

TEST_F(CloudPage, SignedOutShowsTheLoginButtonAndUploadsNothing)
{
    ClickCategory(34265);
    EXPECT_TRUE(List()->LoginButton()->isVisible());
    m_upload = Folder("cloud-out") + "/Out.pdf";
    ASSERT_TRUE(WriteTextPdf(m_upload, {{"x"}}));
    AnswerNextModal([](QWidget* login) { login->close(); });
    Click(Page()->CloudPage()->UploadArea(), Page()->CloudPage()->UploadArea()->rect().center());
    ProcessEvents(50);
    EXPECT_FALSE(List()->IsTransferring());
    EXPECT_EQ(View()->Count(), 0);
}

// Access tokens that live three seconds: every request made after that meets code 1003.
class CloudPageShortTokens : public CloudPage {
protected:
    CloudPageShortTokens() : CloudPage({"--access-token-seconds=3"}) {}
    // Waits until the service answers the program's current token with "expired".
    ::testing::AssertionResult WaitForTokenExpiry()
    {
        const std::string token = Account()->Token().toStdString();
        return WaitFor(
            [&] {
                const auto reply = m_service.Get(m_service.ApiPath("/api/file/page?current=1&size=1"),
                                                 {{"Authorization", token}});
                return reply.json.isObject() && reply.json["code"].asInt() == 1003;
            },
            "the token expired");
    }
    // Closes any message box that comes up and keeps its text.
    void WatchMessages()
    {
        auto* watcher = new QTimer(List());
        QObject::connect(watcher, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_messages << box->text();
                box->close();
            }
        });
        watcher->start(20);
    }
    QStringList m_messages;
};

TEST_F(CloudPageShortTokens, AnExpiredTokenIsRenewedAndTheListAndUploadsGoOn)
{
    ASSERT_TRUE(SignIn());
    WatchMessages();
    ClickCategory(34265);
    WaitForTransfers();
    m_upload = Folder("cloud-expiry") + "/Before.pdf";
    ASSERT_TRUE(WriteTextPdf(m_upload, {{"before"}}));
    Click(Page()->CloudPage()->UploadArea(), Page()->CloudPage()->UploadArea()->rect().center());
    WaitForTransfers();
    ASSERT_EQ(View()->Count(), 1);

    // The token has expired: the refresh renews it and lists the document.
    ASSERT_TRUE(WaitForTokenExpiry());
    Refresh();
    ASSERT_EQ(View()->Count(), 1) << View()->EmptyText().toStdString();
    EXPECT_EQ(View()->Items()[0].name, QStringLiteral("Before.pdf"));

    // Expired again: an upload renews it too and lands.
    ASSERT_TRUE(WaitForTokenExpiry());
    m_upload = Folder("cloud-expiry-2") + "/After.pdf";
    ASSERT_TRUE(WriteTextPdf(m_upload, {{"after"}}));
    Click(Page()->CloudPage()->UploadArea(), Page()->CloudPage()->UploadArea()->rect().center());
    WaitForTransfers();
    EXPECT_EQ(View()->Count(), 2);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
    EXPECT_TRUE(Account()->IsLoggedIn());

    // A list that cannot be read says so and why, never that there are no files.
    m_service.Stop();
    Refresh();
    EXPECT_EQ(View()->Count(), 0);
    EXPECT_EQ(View()->EmptyText(), LangText(67100));
    EXPECT_EQ(View()->EmptyHint(), LangText(64800));
}

TEST_F(CloudPageShortTokens, AListRefusedAfterAFailedRenewalSaysWhy)
{
    ASSERT_TRUE(SignIn());
    // The session ends at the service (as a sign-out elsewhere would): its refresh token is spent.
    const std::string token = Account()->Token().toStdString();
    ASSERT_TRUE(m_service.PostJson("/api/quit", "{}", token).Successful());
    ClickCategory(34265);
    WaitForTransfers();
    EXPECT_EQ(View()->Count(), 0);
    EXPECT_EQ(View()->EmptyText(), LangText(67100));
    EXPECT_EQ(View()->EmptyHint(), LangText(67102));
}

}  // namespace
