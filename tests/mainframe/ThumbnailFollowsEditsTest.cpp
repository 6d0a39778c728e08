// The thumbnail strip draws its pages with a viewer of its own: it follows what the page view is
// told of changed pages. A rectangle drawn on page 1 with the annotation tool through the main
// window shows in the strip's picture of page 1 at once, and goes from it again with Ctrl+Z.
#include <QImage>
#include <QTest>

#include <functional>

#include "common/EventPump.h"
#include "common/MainFrameTestSupport.h"
#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_AnnotList.h"
#include "engine/ViewerImpl.h"
#include "navigation/NavPageThumbnView.h"

using namespace mainframe_test;

namespace {

class ThumbnailFollowsEditsTest : public CRunningProgram {
protected:
    // The strip's picture of page 1 (inside its border) once the strip has drawn what is in view;
    // a null image while it is still drawing.
    QImage Picture() const
    {
        if (!m_thumbs->Viewer() || !orvend::engine::ViewerImpl::From(m_thumbs->Viewer())->HasShownFrame() ||
            m_thumbs->IsRenderBusy() || m_thumbs->PageViewBusy())
            return QImage();
        return m_thumbs->grab(m_thumbs->PageRectOf(0).adjusted(3, 3, -3, -3)).toImage();
    }
    // Waits until the strip's picture of page 1 meets the condition.
    bool WaitForPicture(const std::function<bool(const QImage&)>& condition)
    {
        return PumpUntil(
            [&] {
                const QImage shown = Picture();
                return !shown.isNull() && condition(shown);
            },
            30000);
    }
    QPoint At(float x, float y) const
    {
        QPoint point;
        ActivePageView()->GetPage(0)->PageToDevicePoint(PointF{x, y}, &point);
        return point;
    }

    COrvEdt_NavPageThumbnView* m_thumbs = nullptr;
};

TEST_F(ThumbnailFollowsEditsTest, ARectangleDrawnOnAPageShowsInItsThumbnailAndGoesWithUndo)
{
    const QString path = ScratchPath(QStringLiteral("thumbs.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("first")}, {QStringLiteral("second")}}));
    OpenWithKeys(path);
    ASSERT_NE(ActivePageView(), nullptr);
    m_thumbs = navtest::ShowThumbnailStrip(ActiveChild());
    ASSERT_NE(m_thumbs, nullptr);
    QImage original;
    ASSERT_TRUE(WaitForPicture([&](const QImage& p) {
        original = p;
        return true;
    }));

    ClickTab(cmd::kTabComment);
    ClickToolPane(cmd::kToolRectangle);
    QWidget* viewport = ActivePageView()->viewport();
    const QPoint from = At(150, 650), to = At(450, 250);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(viewport, from + (to - from) * i / 6);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_GE(ActivePageView()->GetPage(0)->GetAnnotList()->Count(), 1) << "no rectangle was drawn";
    EXPECT_TRUE(WaitForPicture([&](const QImage& p) { return navtest::DifferingPixels(p, original) > 20; }))
        << "the thumbnail never showed the rectangle";

    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(WaitForPicture([&](const QImage& p) { return navtest::DifferingPixels(p, original) <= 3; }))
        << "the thumbnail kept the rectangle after its undo";
}

}  // namespace
