// The thumbnail strip follows the signatures of its page: a signature placed, moved, resized and
// deleted through the main window with real mouse and key events, each step undone and redone,
// shows in the strip's picture of the page, and the picture comes back to what it was once the
// signature is gone.
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <functional>

#include "common/EventPump.h"
#include "common/NavTestSupport.h"
#include "contracts/IPage.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_Viewer.h"
#include "engine/ViewerImpl.h"
#include "navigation/NavPageThumbnView.h"
#include "security/PlaceSignTool.h"
#include "tests/security/SignatureTestSupport.h"

namespace security_test {
namespace {

bool IsReddish(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

// The red pixels' bounding box in the picture; empty when there are none.
QRect RedBox(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (IsReddish(picture.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

bool Near(const QRect& a, const QRect& b)
{
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 &&
        std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

class SignatureThumbnailTest : public CSignatureProgram {
protected:
    // The strip's picture of page 0 (inside its border), once the strip has drawn what is in
    // view; a null image while it is still drawing.
    QImage Picture() const
    {
        if (!m_thumbs->Viewer() || !orvend::engine::ViewerImpl::From(m_thumbs->Viewer())->HasShownFrame() ||
            m_thumbs->IsRenderBusy() ||
            m_thumbs->PageViewBusy())
            return QImage();
        return m_thumbs->grab(m_thumbs->PageRectOf(0).adjusted(3, 3, -3, -3)).toImage();
    }
    // Waits until the strip's picture of page 0 meets the condition; that picture, or a null
    // image (and a failure) when it never does.
    QImage WaitForPicture(const std::function<bool(const QImage&)>& condition, const char* what)
    {
        QImage shown;
        const bool met = PumpUntil(
            [&] {
                shown = Picture();
                return !shown.isNull() && condition(shown);
            },
            30000);
        EXPECT_TRUE(met) << "the thumbnail never showed " << what << "; red in it: " << RedBox(shown).x() << ","
                         << RedBox(shown).y() << " " << RedBox(shown).width() << "x" << RedBox(shown).height();
        return met ? shown : QImage();
    }
    // Waits until the red signature in the strip's picture stands at box.
    bool WaitForBox(const QRect& box, const char* what)
    {
        return !WaitForPicture([&](const QImage& p) { return Near(RedBox(p), box); }, what).isNull();
    }
    // Waits until the strip shows the page as it was before any signature.
    bool WaitForOriginal(const char* what)
    {
        return !WaitForPicture([&](const QImage& p) { return RedBox(p).isEmpty() && navtest::DifferingPixels(p, m_original) <= 3; },
                               what)
                    .isNull();
    }

    COrvEdt_NavPageThumbnView* m_thumbs = nullptr;
    QImage m_original;
};

TEST_F(SignatureThumbnailTest, ThePagesThumbnailFollowsItsSignaturesThroughEditsUndoAndRedo)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    StoreSignature(picture);
    OpenFile(NewPdf("thumbs.pdf"));
    ASSERT_TRUE(ActiveDocument());
    m_thumbs = ShowThumbnails();
    ASSERT_TRUE(m_thumbs);
    m_original = WaitForPicture([](const QImage& p) { return RedBox(p).isEmpty(); }, "the page");
    ASSERT_FALSE(m_original.isNull());

    // Placed: the signature shows in the thumbnail.
    ChooseSignTool();
    ArmWithNewest();
    Move(At(100, 700) + QPoint(5, 5), false);
    ClickAt(At(100, 700));
    ASSERT_EQ(Signatures().size(), 1);
    const QRect placed =
        RedBox(WaitForPicture([](const QImage& p) { return !RedBox(p).isEmpty(); }, "the placed signature"));
    ASSERT_FALSE(placed.isEmpty());

    // Moved down by its body, then made wider by its lower-right grip.
    Drag(At(150, 675), At(150, 475));
    ASSERT_NEAR(Bounds(Signatures()[0]).top, 500, 1.5);
    const QRect moved = RedBox(WaitForPicture(
        [&](const QImage& p) {
            return RedBox(p).top() > placed.top() + 10 && std::abs(RedBox(p).width() - placed.width()) <= 1;
        },
        "the moved signature"));
    ASSERT_FALSE(moved.isEmpty());
    const FloatRect before = Bounds(Signatures()[0]);
    Drag(At(before.right, before.bottom), At(before.right, before.bottom) + QPoint(60, 0));
    ASSERT_GT(Bounds(Signatures()[0]).right, before.right + 20);
    const QRect resized = RedBox(WaitForPicture(
        [&](const QImage& p) {
            return RedBox(p).width() > moved.width() + 3 && std::abs(RedBox(p).left() - moved.left()) <= 1;
        },
        "the resized signature"));
    ASSERT_FALSE(resized.isEmpty());

    // Each step undone, then redone: the thumbnail goes back and forth with it.
    Reactivate();
    Keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(WaitForBox(moved, "the resize undone"));
    Keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(WaitForBox(placed, "the move undone"));
    Keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(Signatures().isEmpty());
    ASSERT_TRUE(WaitForOriginal("the page again after the placing was undone"));
    Keys(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(WaitForBox(placed, "the placing redone"));
    Keys(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(WaitForBox(moved, "the move redone"));
    Keys(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(WaitForBox(resized, "the resize redone"));

    // Deleted with the Delete key: the thumbnail is the page as it was; undo brings it back.
    const FloatRect last = Bounds(Signatures()[0]);
    ClickAt(At((last.left + last.right) / 2, (last.top + last.bottom) / 2));
    ASSERT_EQ(Tool()->Selection(), Signatures()[0]);
    QTest::keyClick(ActivePageView(), Qt::Key_Delete);
    ProcessEvents();
    ASSERT_TRUE(Signatures().isEmpty());
    ASSERT_TRUE(WaitForOriginal("the page again after the deletion"));
    Reactivate();
    Keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(WaitForBox(resized, "the deletion undone"));
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(",").toStdString();
}

}  // namespace
}  // namespace security_test
