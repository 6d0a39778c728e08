// The tool pane's tabs hold the pictures of their buttons only while they are shown: a tab not
// chosen yet has none, choosing it renders them before they are painted, and the tab left lets
// them go until it is chosen again.
#include <QApplication>
#include <QImage>

#include "common/MainFrameTestSupport.h"
#include "common/WaitFor.h"
#include "contracts/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "mainframe/ToolPaneTables.h"
#include "uikit/PdfIcon.h"
#include "uikit/UiEditElement.h"
#include "uikit/UiEditGroup.h"
#include "uikit/UiTabElement.h"

using namespace mainframe_test;

namespace {

class ToolPanePicturesTest : public CRunningProgram {
protected:
    COrvEdt_ToolPane* Pane() const { return Frame()->GetToolPane(); }

    CUiEditGroup* SubPaneOf(unsigned tabCommand) const
    {
        CUiTabElement* tab = Pane()->FindTab(tabCommand);
        return tab ? tab->GetSubPane() : nullptr;
    }

    // The sub-pane's elements that have an icon file.
    static std::vector<CUiButton*> WithPictures(CUiEditGroup* pane)
    {
        std::vector<CUiButton*> elements;
        for (int i = 0; pane && i < pane->GetCount(); ++i)
            if (!pane->GetAt(i)->IconFile().isEmpty())
                elements.push_back(pane->GetAt(i));
        return elements;
    }

    static int HeldPictures(CUiEditGroup* pane)
    {
        int held = 0;
        for (CUiButton* element : WithPictures(pane))
            held += element->HoldsStateIcons() && element->CurrentIcon() ? 1 : 0;
        return held;
    }

    // Each shown element's picture is the page its state asks for, rendered afresh from its
    // file, and the pane's pixels where it is painted are that picture's.
    void ExpectShownPictures(CUiEditGroup* pane, const char* tabName)
    {
        SCOPED_TRACE(tabName);
        const QImage grabbed = Pane()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = grabbed.devicePixelRatio();
        const std::vector<CUiButton*> elements = WithPictures(pane);
        ASSERT_FALSE(elements.empty());
        int compared = 0;
        for (CUiButton* element : elements) {
            SCOPED_TRACE(element->IconFile().toStdString());
            ASSERT_TRUE(element->HoldsStateIcons());
            const QImage* shown = element->CurrentIcon();
            ASSERT_NE(shown, nullptr) << "a shown button has its picture";
            const QSize size = element->IconFileSize();
            const std::optional<QList<QImage>> pages =
                LoadPdfIconPages(element->IconFile(), size.width(), size.height(), 4);
            ASSERT_TRUE(pages.has_value());
            const bool present[4] = {pages->size() > 0, pages->size() > 1, pages->size() > 2, pages->size() > 3};
            const int state = CUiButton::StatePicture(element->IsChecked(), element->IsDisabled(),
                                                      element->IsHovered(), present);
            EXPECT_EQ(*shown, pages->at(state));
            if (!element->IsVisible() || !pane->GetRect().contains(element->GetRect()))
                continue;
            const QRect r = element->GetRect();
            const int x = r.x() + (element->GetText().isEmpty() ? (r.width() - shown->width()) / 2 : 0);
            const int y = r.y() + (r.height() - shown->height()) / 2;
            const QRect device(QPointF(x * ratio, y * ratio).toPoint(), (QSizeF(shown->size()) * ratio).toSize());
            const QImage painted = grabbed.copy(device).scaled(shown->size(), Qt::IgnoreAspectRatio,
                                                               Qt::FastTransformation);
            EXPECT_EQ(painted, shown->convertToFormat(QImage::Format_RGB32)) << "painted where the pane shows it";
            ++compared;
        }
        EXPECT_GT(compared, 0) << "no button of the tab in the pane's window";
    }
};

TEST_F(ToolPanePicturesTest, ATabHoldsItsButtonsPicturesOnlyWhileItIsShown)
{
    const QString path = ScratchPath(QStringLiteral("pictures.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("one page")}}));
    OpenWithKeys(path);
    ASSERT_NE(ActivePageView(), nullptr);
    // The other tabs' buttons are made a moment after the window's first paint.
    ASSERT_TRUE(orvend::test::WaitFor([this] { return Pane()->SubPanesFilled(); }, "the other tabs' buttons made"));

    CUiEditGroup* edit = SubPaneOf(cmd::kTabEdit);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(Pane()->GetSelectedTab(), Pane()->FindTab(cmd::kTabEdit));
    ExpectShownPictures(edit, "edit, shown first");
    for (const CCommandRow& row : toolpane::kTabRows) {
        CUiEditGroup* pane = SubPaneOf(row.command);
        if (!pane || pane == edit)
            continue;
        EXPECT_FALSE(WithPictures(pane).empty());
        EXPECT_EQ(HeldPictures(pane), 0) << "tab " << row.command << " not chosen yet holds no picture";
    }

    // Every tab in turn, with a click on it.
    for (const CCommandRow& row : toolpane::kTabRows) {
        CUiEditGroup* pane = SubPaneOf(row.command);
        if (!pane || pane == edit)
            continue;
        ClickTab(row.command);
        ASSERT_EQ(Pane()->GetSelectedTab(), Pane()->FindTab(row.command));
        ExpectShownPictures(pane, "a tab chosen");
        EXPECT_EQ(HeldPictures(edit), 0) << "the tab left holds no picture";
    }
    ClickTab(cmd::kTabEdit);
    ExpectShownPictures(edit, "edit, chosen again");
    for (const CCommandRow& row : toolpane::kTabRows) {
        if (CUiEditGroup* pane = SubPaneOf(row.command); pane && pane != edit) {
            EXPECT_EQ(HeldPictures(pane), 0) << "tab " << row.command << " left";
        }
    }
}

}  // namespace
