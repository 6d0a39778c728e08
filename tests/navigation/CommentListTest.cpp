// The comment list's header controls and its following of the page view's annotation notices,
// and the layers pane's empty state, through the real panel of a real document tab.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "navigation/LayerView.h"
#include "navigation/NavAnnotListView.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"
#include "services/LangService.h"

using namespace navtest;

namespace {

class CommentListTest : public AppFixture {
protected:
    // Shows the pane through a real click on the panel's strip button.
    template <typename Pane>
    Pane* ClickStrip(IDocument* document, unsigned id)
    {
        COrvEdt_NavPanelView* panel = Panel(document);
        if (!panel || !panel->Button(id))
            return nullptr;
        QTest::mouseClick(panel->Button(id), Qt::LeftButton);
        Pump(20);
        return qobject_cast<Pane*>(panel->Pane(id));
    }
    static IPD_Annot* AddSquare(IDocument* document, int page, const char* text)
    {
        IPD_Annot* annot = document->GetPage(page)->GetAnnotList()->CreateAnnot(PD_ANNOT_SQUARE);
        annot->SetRect(FloatRect{100, 600, 200, 700});
        annot->SetContents(text, 0);
        return annot;
    }
    // Clicks the header button and, while its menu is open, records its entries (command id,
    // enabled) and clicks each one; Esc then closes the menu.
    QList<std::pair<unsigned, bool>> ClickThroughMenu(CNavIconButton* button)
    {
        m_menuTexts.clear();
        QList<std::pair<unsigned, bool>> entries;
        QTimer looker;  // gone with this function, so it never fires into a finished call
        looker.setSingleShot(true);
        QObject::connect(&looker, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                entries.append({action->data().toUInt(), action->isEnabled()});
                m_menuTexts.append(action->text());
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            }
            if (QApplication::activePopupWidget() == menu)
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        looker.start(100);
        QTest::mouseClick(button, Qt::LeftButton);
        Pump(200);
        return entries;
    }
    QStringList m_menuTexts;  // the texts of the entries the last ClickThroughMenu saw
};

}  // namespace

// The sort and filter buttons and the import and export entries of the options menu stand for
// features the program does not have yet: they are shown disabled and a click sends nothing.
TEST_F(CommentListTest, SortFilterImportAndExportAreShownDisabledAndAClickSendsNothing)
{
    IDocument* document = Open(MakePdf(ScratchDir("commentlist") + "/c.pdf", {612}));
    ASSERT_NE(document, nullptr);
    AddSquare(document, 0, "zebra");
    AddSquare(document, 0, "apple");
    auto* list = ClickStrip<COrvEdt_NavAnnotListView>(document, cmd::kNavComments);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 5000));
    CNavPaneTitleBar* header = Panel(document)->Header(cmd::kNavComments);
    ASSERT_NE(header, nullptr);
    QList<unsigned> sent;
    QObject::connect(header, &CNavPaneTitleBar::commandTriggered, [&](unsigned id) { sent.append(id); });

    for (unsigned id : {cmd::kCommentSort, cmd::kCommentFilter}) {
        CNavIconButton* button = header->FindButton(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->isVisible()) << id;
        EXPECT_FALSE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    const QList<std::pair<unsigned, bool>> entries = ClickThroughMenu(header->FindButton(cmd::kNavPaneOptions));
    // The entries say what they are: the import and export of comments, not the watermark and
    // background commands that share their command ids' text ids.
    EXPECT_EQ(m_menuTexts, (QStringList{LoadLangString("OrvendPDF", 62037), LoadLangString("OrvendPDF", 62038)}));
    EXPECT_FALSE(m_menuTexts.contains(LoadLangString("OrvendPDF", cmd::kCommentImport)));
    EXPECT_EQ(entries, (QList<std::pair<unsigned, bool>>{{cmd::kCommentImport, false}, {cmd::kCommentExport, false}}));
    EXPECT_TRUE(sent.isEmpty()) << sent.value(0);
    // The list is as it was read: page order of the annotations, nothing sorted or filtered.
    ASSERT_EQ(list->Groups().size(), 1);
    ASSERT_EQ(list->Groups()[0].entries.size(), 2);
    EXPECT_EQ(list->Groups()[0].entries[0].contents, QStringLiteral("zebra"));

    // The working buttons next to them still work: collapse all folds the page group.
    QTest::mouseClick(header->FindButton(cmd::kCommentCollapseAll), Qt::LeftButton);
    EXPECT_FALSE(list->Groups()[0].expanded);
    EXPECT_EQ(sent, QList<unsigned>{cmd::kCommentCollapseAll});
}

// What the page view announces (an annotation added by a tool, its note edited, the annotation
// deleted) shows in the list at once.
TEST_F(CommentListTest, TheListFollowsThePageViewsAnnotationNotices)
{
    IDocument* document = Open(MakePdf(ScratchDir("commentlist") + "/notices.pdf", {612, 612, 612}));
    ASSERT_NE(document, nullptr);
    AddSquare(document, 0, "first");
    auto* list = ClickStrip<COrvEdt_NavAnnotListView>(document, cmd::kNavComments);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !list->IsLoading(); }, 5000));
    ASSERT_EQ(list->Groups().size(), 1);

    IPage* page = document->GetPage(2);
    IPageView* view = page->GetView();
    ASSERT_NE(view, nullptr);
    IPD_Annot* added = AddSquare(document, 2, "added later");
    const int handle = added->GetHandle();
    view->NotifyAnnotAdded(page, added);
    ASSERT_EQ(list->Groups().size(), 2);
    EXPECT_EQ(list->Groups()[1].page, 2);
    ASSERT_EQ(list->Groups()[1].entries.size(), 1);
    EXPECT_EQ(list->Groups()[1].entries[0].handle, handle);
    EXPECT_EQ(list->Groups()[1].entries[0].contents, QStringLiteral("added later"));

    // Its note is edited: the entry shows the new text and a search finds it by that text.
    added->SetContents("rewritten note", 0);
    view->NotifyAnnotsChanged(page, 0);
    EXPECT_EQ(list->Groups()[1].entries[0].contents, QStringLiteral("rewritten note"));
    list->SearchBox()->setText(QStringLiteral("rewritten"));
    QTest::keyClick(list->SearchBox(), Qt::Key_Return);
    ASSERT_EQ(list->Results().size(), 1);
    EXPECT_EQ(list->Results()[0].handle, handle);
    list->SearchBox()->clear();
    ASSERT_TRUE(list->Results().isEmpty());

    // Deleted: its entry, and with it the page's group, goes.
    view->NotifyAnnotRemoved(page, added);
    page->GetAnnotList()->RemoveAnnot(added);
    ASSERT_EQ(list->Groups().size(), 1);
    EXPECT_EQ(list->Groups()[0].page, 0);
}

// The layers pane lists nothing: its empty state (picture and text) near the top, centred, on
// white, under a header whose options button is disabled and opens no menu.
TEST_F(CommentListTest, TheLayersPaneShowsItsEmptyStateAndADisabledOptionsButton)
{
    IDocument* document = Open(MakePdf(ScratchDir("commentlist") + "/layers.pdf", {612}));
    ASSERT_NE(document, nullptr);
    auto* layers = ClickStrip<COrvEdt_LayerView>(document, cmd::kNavLayers);
    ASSERT_NE(layers, nullptr);
    ASSERT_TRUE(layers->isVisible());
    CNavPaneTitleBar* header = Panel(document)->Header(cmd::kNavLayers);
    ASSERT_NE(header, nullptr);
    CNavIconButton* options = header->FindButton(cmd::kNavPaneOptions);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->isVisible());
    EXPECT_FALSE(options->isEnabled());
    bool menuOpened = false;
    QTimer looker;
    looker.setSingleShot(true);
    QObject::connect(&looker, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
    });
    looker.start(100);
    QTest::mouseClick(options, Qt::LeftButton);
    Pump(200);
    EXPECT_FALSE(menuOpened);

    // What is painted: white, with the picture and the text in one centred block at the top.
    const QImage image = layers->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 100);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "nothing painted";
    EXPECT_GE(ink.top(), 24);
    EXPECT_LT(ink.bottom(), 24 + 96 + 6 + 30);
    EXPECT_NEAR(ink.center().x(), image.width() / 2, 8);
    // The text row alone (below the picture) holds the grey of the text.
    bool grey = false;
    for (int y = ink.top(); y <= ink.bottom() && !grey; ++y)
        for (int x = ink.left(); x <= ink.right() && !grey; ++x)
            grey = image.pixel(x, y) == qRgb(0x5C, 0x5C, 0x5C);
    EXPECT_TRUE(grey);
}
