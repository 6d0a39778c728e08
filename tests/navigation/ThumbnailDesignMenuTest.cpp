// The thumbnail pane's context menu reaches the page-design commands: removing a watermark from
// there takes it off every page.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageDesign.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"

using namespace navtest;

namespace {

class ThumbnailDesignMenuTest : public AppFixture {};

TEST_F(ThumbnailDesignMenuTest, RemovingTheWatermarkFromTheThumbnailMenuClearsEveryPage)
{
    const QString folder = ScratchDir("thumbdesign");
    IDocument* document = Open(MakeTextPdf(folder + "/marked.pdf", {"alpha", "bravo", "charlie"}));
    ASSERT_NE(document, nullptr);
    IPD_PageDesign* design = document->GetEngineDocument()->GetPageDesign();
    design->SetSource(PD_DESIGN_WATERMARK, PD_SOURCE_TEXT, "MARK", nullptr, nullptr, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(design->Apply(document->GetPage(i)->GetEnginePage(), i, PD_DESIGN_WATERMARK), 0);
    auto* thumbs = qobject_cast<COrvEdt_NavPageThumbnView*>(Panel(document)->Pane(cmd::kNavThumbnails));
    ASSERT_NE(thumbs, nullptr);
    Pump(100);

    // The menu's watermark submenu, then its Remove item, chosen with the keyboard.
    QStringList seen;
    QTimer chooser;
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
                EXPECT_TRUE(action->isEnabled());
                menu->setActiveAction(action);
                QTest::keyClick(menu, holds ? Qt::Key_Right : Qt::Key_Return);
                return;
            }
        }
    });
    chooser.start(50);
    const QPoint at = thumbs->PageRectOf(0).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, thumbs->mapToGlobal(at));
    QApplication::sendEvent(thumbs, &event);
    chooser.stop();
    Pump(50);
    EXPECT_EQ(seen.size(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(design->PageHasWatermark(i, 1)) << i;
    EXPECT_EQ(document->IsModified(), 1);
}

}  // namespace
