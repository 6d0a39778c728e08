// The signature under the pointer in a view turned with Rotate Clockwise (none, one, two and
// three quarter turns), and on pages turned by their own rotation: the preview the page view
// draws has the shape and the orientation the signature will have, and stands where a click
// lands it. Real mouse events through the main
// window: the context menu turns the view, a move shows the preview, a click places it.
#include <QImage>
#include <QTest>

#include <algorithm>
#include <climits>

#include "common/EventPump.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewLayout.h"
#include "engine/IPD_PageObject.h"
#include "security/PlaceSignTool.h"
#include "tests/security/SignatureTestSupport.h"

namespace security_test {
namespace {

bool IsRed(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
}

bool IsBlue(QRgb p)
{
    return qBlue(p) > 180 && qRed(p) < 90 && qGreen(p) < 90;
}

// The bounding box of the pixels of the picture that pass the test, inside area.
QRect BoxOf(const QImage& picture, bool (*test)(QRgb), const QRect& area)
{
    QRect box;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (test(picture.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Two rectangles whose edges are at most tolerance pixels apart.
::testing::AssertionResult Matches(const QRect& a, const QRect& b, int tolerance)
{
    if (std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance &&
        std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x() << "," << a.y() << " " << a.width() << "x" << a.height()
                                         << ") against (" << b.x() << "," << b.y() << " " << b.width() << "x"
                                         << b.height() << ")";
}

struct Turned {
    int viewTurns;  // Rotate Clockwise this many times
    int pageRotation;  // the page's own rotation in degrees
};

class SignaturePreviewTest : public CSignatureProgram, public ::testing::WithParamInterface<Turned> {
protected:
    QImage Shown() const { return Viewport()->grab().toImage(); }
    void TurnTheView(int quarterTurns)
    {
        for (int turn = 1; turn <= quarterTurns; ++turn) {
            AnswerNextMenu(cmd::kMenuRotateClockwise);
            QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, Viewport()->rect().center());
            ASSERT_TRUE(PumpUntil([&] { return ActivePageView()->Layout().GetRotation() == turn; }, 10000));
        }
        ProcessEvents(20);
    }
};

TEST_P(SignaturePreviewTest, ThePreviewHasTheLandedShapeAndStandsWhereTheClickPlacesIt)
{
    const Turned turned = GetParam();
    // Red on the signature's left, blue on its right: which way it is turned shows.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    StoreSignature(picture);
    QString path = NewPdf("upright.pdf");
    if (turned.pageRotation) {
        const QString rotated = mainframe_test::ScratchPath("turned.pdf");
        int exitCode = -1;
        Qpdf({path, QStringLiteral("--rotate=+%1:1").arg(turned.pageRotation), rotated}, &exitCode);
        ASSERT_EQ(exitCode, 0);
        path = rotated;
    }
    OpenFile(path);
    ASSERT_TRUE(ActiveDocument());
    TurnTheView(turned.viewTurns);
    ChooseSignTool();
    ArmWithNewest();

    // The pointer in the middle of the view, on the page.
    const QPoint pointer = Viewport()->rect().center();
    QRect page;
    ASSERT_TRUE(Page0()->GetRect(&page));
    ASSERT_TRUE(page.contains(pointer));
    Move(pointer + QPoint(3, 3), false);
    Move(pointer, false);
    QImage shown;
    ASSERT_TRUE(PumpUntil(
        [&] {
            shown = Shown();
            return !BoxOf(shown, IsRed, shown.rect()).isEmpty() && !BoxOf(shown, IsBlue, shown.rect()).isEmpty();
        },
        10000))
        << "no preview";
    ASSERT_EQ(shown.devicePixelRatio(), 1.0);
    const QRect red = BoxOf(shown, IsRed, shown.rect());
    const QRect blue = BoxOf(shown, IsBlue, shown.rect());
    const QRect preview = red.united(blue);
    // The pointer is at a corner of the preview: the signature's own upper-left corner.
    int nearest = INT_MAX;
    for (QPoint corner : {preview.topLeft(), preview.topRight(), preview.bottomLeft(), preview.bottomRight()})
        nearest = std::min(nearest, (corner - pointer).manhattanLength());
    EXPECT_LE(nearest, 3);

    // The click lands the signature on the preview's rectangle.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, pointer);
    ProcessEvents(10);
    ASSERT_EQ(Signatures().size(), 1);
    const QRect landed = ViewRectOf(Signatures()[0]);
    EXPECT_TRUE(Matches(preview, landed, 2));
    // Twice as long as high, turned with the view.
    const bool sideways = (turned.viewTurns + turned.pageRotation / 90) % 2 == 1;
    EXPECT_NEAR(double(sideways ? landed.height() : landed.width()) / (sideways ? landed.width() : landed.height()),
                2.0, 0.1);

    // The page view draws the landed signature with its halves where the preview had them.
    QRect landedRed, landedBlue;
    const bool drawn = PumpUntil(
        [&] {
            const QImage now = Shown();
            landedRed = BoxOf(now, IsRed, landed);
            landedBlue = BoxOf(now, IsBlue, landed.adjusted(5, 5, -5, -5));
            return Matches(landedRed, red, 2) && blue.contains(landedBlue) && !landedBlue.isEmpty();
        },
        20000);
    EXPECT_TRUE(drawn) << "red " << Matches(landedRed, red, 2).message() << "; blue inside the frame " << landedBlue.x()
                       << "," << landedBlue.y() << " " << landedBlue.width() << "x" << landedBlue.height();
    EXPECT_TRUE(m_unexpected.isEmpty()) << m_unexpected.join(",").toStdString();
}

INSTANTIATE_TEST_SUITE_P(QuarterTurns, SignaturePreviewTest,
                         ::testing::Values(Turned{0, 0}, Turned{1, 0}, Turned{2, 0}, Turned{3, 0}, Turned{0, 90},
                                           Turned{1, 270}));

}  // namespace
}  // namespace security_test
