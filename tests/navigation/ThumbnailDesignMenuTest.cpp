// The thumbnail pane's context menu reaches the page-design commands: removing a watermark from
// there takes it off every page.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageDesign.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"
#include "services/LangService.h"

using namespace navtest;

namespace {

// A menu item's text as the menu shows it: "&&" is an "&", a single "&" marks the mnemonic.
QString ShownText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over the sign and lets the line below add whatever follows it, so "A && B" becomes
        // "A & B" and "&Open" becomes "Open". A lone "&" at the very end has nothing after it and
        // is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

class ThumbnailDesignMenuTest : public AppFixture {};

TEST_F(ThumbnailDesignMenuTest, RemovingTheWatermarkFromTheThumbnailMenuClearsEveryPage)
{
    const QString folder = ScratchDir("thumbdesign");
    IDocument* document = Open(MakeTextPdf(folder + "/marked.pdf", {"alpha", "bravo", "charlie"}));
    ASSERT_NE(document, nullptr);
    IPD_PageDesign* design = document->GetEngineDocument()->GetPageDesign();
    // Sets up what the watermark is to show; the loop below then puts it on the three pages one at
    // a time. This goes straight through the engine, so the menu is used for the removal only.
    design->SetSource(PD_DESIGN_WATERMARK, PD_SOURCE_TEXT, "MARK", nullptr, nullptr, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(design->Apply(document->GetPage(i)->GetEnginePage(), i, PD_DESIGN_WATERMARK), 0);
    auto* thumbs = qobject_cast<COrvEdt_NavPageThumbnView*>(Panel(document)->Pane(cmd::kNavThumbnails));
    ASSERT_NE(thumbs, nullptr);
    Pump(100);

    // The menu's watermark submenu, then its Remove item, chosen with the keyboard.
    QStringList seen;
    QTimer chooser;
    // Fires while the context menu is open. The first tick finds the submenu's entry and opens it
    // with Right; the next finds the submenu on top and triggers the Remove item with Return.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            const bool holds = action->menu() && [&] {
                for (QAction* inner : action->menu()->actions())
                    if (inner->data().toUInt() == cmd::kWatermarkRemove)
                        return true;
                return false;
            }();
            if (action->data().toUInt() == cmd::kWatermarkRemove || holds) {
                seen << action->text();
                // Checked for the submenu's entry as well as for the item inside it.
                EXPECT_TRUE(action->isEnabled());
                menu->setActiveAction(action);
                QTest::keyClick(menu, holds ? Qt::Key_Right : Qt::Key_Return);
                return;
            }
        }
    });
    chooser.start(50);
    const QPoint at = thumbs->PageRectOf(0).center();
    // The event is built by hand, with the same spot in pane and screen coordinates, because a
    // simulated right click does not bring a context menu event with it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, thumbs->mapToGlobal(at));
    QApplication::sendEvent(thumbs, &event);
    chooser.stop();
    Pump(50);
    // One text for the submenu's entry and one for the Remove item. Fewer would mean that the menu
    // or the command was not reached.
    EXPECT_EQ(seen.size(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(design->PageHasWatermark(i, 1)) << i;
    EXPECT_EQ(document->IsModified(), 1);
}

// The design submenus are named as the tool pane names them: "Header & Footer" keeps its "&".
TEST_F(ThumbnailDesignMenuTest, TheDesignSubmenusShowTheirNamesWhole)
{
    // In English, where the name holds an "&".
    LoadLanguage(10);
    // If the language did not load, the comparison below could run on names without an "&" and
    // prove nothing, so the test stops here.
    ASSERT_EQ(GetCurrentLanguageId(), 10) << "the English language file is installed by the build";
    const QString folder = ScratchDir("thumbnames");
    IDocument* document = Open(MakeTextPdf(folder + "/named.pdf", {"alpha", "bravo"}));
    ASSERT_NE(document, nullptr);
    auto* thumbs = qobject_cast<COrvEdt_NavPageThumbnView*>(Panel(document)->Pane(cmd::kNavThumbnails));
    ASSERT_NE(thumbs, nullptr);
    Pump(100);
    QStringList submenus;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before reading, so that a further tick cannot add the names a second time.
        reader.stop();
        for (QAction* action : menu->actions())
            if (action->menu())
                submenus << ShownText(action->text());
        // Closing the menu ends its event loop and lets the sendEvent call below return.
        menu->close();
    });
    reader.start(20);
    const QPoint at = thumbs->PageRectOf(0).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, thumbs->mapToGlobal(at));
    QApplication::sendEvent(thumbs, &event);
    Pump(50);
    reader.stop();
    const QStringList expected{LangText(12790), LangText(12811), LangText(12789), LangText(12813)};
    // Needed before the next line, which counts four back from the end of the list. If no menu
    // opened, the list is empty and the test stops here.
    ASSERT_GE(submenus.size(), 4);
    // Entries with submenus that stand earlier in the menu are ignored; the last four have to
    // match in order as well as in wording.
    EXPECT_EQ(submenus.mid(submenus.size() - 4), expected) << "the design submenus come last";
    EXPECT_TRUE(LangText(12789).contains(u'&')) << "the header and footer's name holds the sign";
    // Comes after the last use of LangText, whose texts are read from the loaded language.
    FreeLanguage();
    SaveLanguageSetting(0);
}

}  // namespace
