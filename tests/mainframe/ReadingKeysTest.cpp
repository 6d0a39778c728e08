// The keys of reading, pressed on the real main window: zooming with Ctrl and the plus, equals and
// minus keys, paging with Space and Shift+Space, and the find bar (Ctrl+F) telling how many
// matches there are or that there are none, closed again with Esc.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "common/MainFrameTestSupport.h"
#include "common/EventPump.h"
#include "document/view/FindBar.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewCommands.h"
#include "document/view/PageViewPages.h"
#include "document/view/ViewPage.h"
#include "services/LangService.h"
#include "uikit/FlatEdit.h"

using namespace mainframe_test;

namespace {

class ReadingKeysTest : public CRunningProgram {
protected:
    COrvEdt_PDFView* OpenPages(const QString& name, const QList<QStringList>& pages)
    {
        const QString path = ScratchPath(name);
        EXPECT_TRUE(WriteTextPdf(path, pages));
        OpenWithKeys(path);
        COrvEdt_PDFView* view = ActivePageView();
        ProcessEvents(50);
        if (view)
            view->setFocus();
        return view;
    }
};

TEST_F(ReadingKeysTest, CtrlPlusCtrlEqualsAndCtrlMinusZoom)
{
    COrvEdt_PDFView* view = OpenPages(QStringLiteral("zoom.pdf"), {{QStringLiteral("Zoom")}});
    ASSERT_NE(view, nullptr);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int direction;
    } cases[] = {
        {Qt::Key_Plus, Qt::ControlModifier, +1},
        {Qt::Key_Equal, Qt::ControlModifier, +1},
        {Qt::Key_Minus, Qt::ControlModifier, -1},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, +1},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        const float before = view->PageView().GetZoom();
        Keys(c.key, c.modifiers);
        ProcessEvents(20);
        if (c.direction > 0)
            EXPECT_GT(view->PageView().GetZoom(), before);
        else
            EXPECT_LT(view->PageView().GetZoom(), before);
    }
}

TEST_F(ReadingKeysTest, SpaceAndShiftSpacePageDownAndUp)
{
    COrvEdt_PDFView* view =
        OpenPages(QStringLiteral("space.pdf"), {{QStringLiteral("One")}, {QStringLiteral("Two")}, {QStringLiteral("Three")}});
    ASSERT_NE(view, nullptr);
    // Fitted to the width each page is taller than the window: a screenful is less than a page.
    view->OnZoomFitWidth();
    ProcessEvents();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->pageStep());
    const int top = bar->value();
    Keys(Qt::Key_Space);
    EXPECT_EQ(bar->value(), top + bar->pageStep());
    Keys(Qt::Key_Space);
    EXPECT_EQ(bar->value(), top + 2 * bar->pageStep());
    Keys(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(bar->value(), top + bar->pageStep());
}

TEST_F(ReadingKeysTest, TheFindBarCountsTheMatchesSaysWhenThereAreNoneAndEscClosesIt)
{
    COrvEdt_PDFView* view = OpenPages(QStringLiteral("find.pdf"), {{QStringLiteral("apple pear apple")},
                                                                    {QStringLiteral("pear kiwi")},
                                                                    {QStringLiteral("apple")}});
    ASSERT_NE(view, nullptr);
    // In English, where one match is said otherwise than many.
    LoadLanguage(10);
    ASSERT_EQ(GetCurrentLanguageId(), 10) << "the English language file is installed by the build";
    const std::unique_ptr<void, void (*)(void*)> builtIn(this, [](void*) {
        FreeLanguage();
        SaveLanguageSetting(0);
    });
    Keys(Qt::Key_F, Qt::ControlModifier);
    CFindBar* bar = view->Commands().GetFindBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const struct {
        const char* text;
        QString said;
    } cases[] = {
        {"apple", LoadLangString("OrvendPDF", 63203).replace(QStringLiteral("%d"), QStringLiteral("3"))},
        {"pear", LoadLangString("OrvendPDF", 63203).replace(QStringLiteral("%d"), QStringLiteral("2"))},
        {"kiwi", LoadLangString("OrvendPDF", 63205)},
        {"plum", LoadLangString("OrvendPDF", 63202)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bar->Edit()->setFocus();
        bar->Edit()->selectAll();
        QTest::keyClicks(bar->Edit(), QString::fromLatin1(c.text));
        EXPECT_TRUE(bar->StatusText().isEmpty());
        QTest::keyClick(bar->Edit(), Qt::Key_Return);
        // (The bound only keeps a count that never ends from hanging the test.)
        EXPECT_TRUE(PumpUntil([bar] { return !bar->StatusText().isEmpty(); }, 60000)) << "the count never ended";
        EXPECT_EQ(bar->StatusText(), c.said);
        EXPECT_FALSE(bar->StatusText().contains(u'%')) << "the number was not put in";
    }
    QTest::keyClick(bar->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
}

// The match the bar shows is highlighted only while the bar is there: closed with Esc or with its
// close button, it takes the highlight with it.
TEST_F(ReadingKeysTest, ClosingTheFindBarTakesTheHighlightOfItsMatchAway)
{
    COrvEdt_PDFView* view = OpenPages(QStringLiteral("highlight.pdf"), {{QStringLiteral("apple pear")}});
    ASSERT_NE(view, nullptr);
    const auto highlighted = [view] {
        FloatRect rect;
        static_cast<CViewPage*>(view->Pages().GetPage(0))->GetHighlightRect(&rect);
        return rect.Width() != 0 && rect.Height() != 0;
    };
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "close button" : "Esc");
        Keys(Qt::Key_F, Qt::ControlModifier);
        CFindBar* bar = view->Commands().GetFindBar();
        ASSERT_TRUE(bar && bar->isVisible());
        bar->Edit()->setFocus();
        bar->Edit()->selectAll();
        QTest::keyClicks(bar->Edit(), QStringLiteral("pear"));
        QTest::keyClick(bar->Edit(), Qt::Key_Return);
        ASSERT_TRUE(PumpUntil(highlighted, 60000)) << "the match is highlighted";
        if (byButton)
            Click(bar, CFindBar::CloseButtonRect(bar->rect()).center());
        else
            QTest::keyClick(bar->Edit(), Qt::Key_Escape);
        ASSERT_FALSE(bar->isVisible());
        EXPECT_FALSE(highlighted());
    }
}

}  // namespace
