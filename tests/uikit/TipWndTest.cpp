/*
 * Checks a tip window's placement, its timed hiding and its size. Placement is pure arithmetic and
 * needs no window, while the other two tests build real tips.
 */
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "uikit/LogFont.h"
#include "common/WaitFor.h"
#include "uikit/TipWnd.h"

TEST(TipWndTest, AnchorPlacement)
{
    const QSize size(60, 32);
    // The size is 60 × 32, so anchor 1 centres the tip under the point (100 - 30 = 70) and anchor
    // 3 puts its bottom edge there (50 - 32 = 18).
    struct Case {
        int anchor;
        QPoint topLeft;
    } cases[] = {{0, {100, 34}}, {1, {70, 50}}, {2, {40, 34}}, {3, {70, 18}}, {7, {100, 50}}};
    for (const Case& c : cases)
        EXPECT_EQ(CTipWnd::TopLeftFor(100, 50, c.anchor, size), c.topLeft) << c.anchor;
}

TEST(TipWndTest, ShowsAtThePointAndHidesAfterItsTime)
{
    QWidget parent;
    parent.resize(300, 200);
    parent.show();
    CTipWnd tip(QStringLiteral("已复制"), &parent);
    EXPECT_FALSE(tip.isVisible());
    tip.resize(60, 32);
    tip.ShowAt(100, 50, 1, 200);
    EXPECT_EQ(tip.pos(), QPoint(70, 50));
    EXPECT_TRUE(tip.isVisible());
    const QImage image = tip.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(orvend::test::WaitFor([&tip] { return !tip.isVisible(); }, "the tip gone"));
    // The clock starts after ShowAt and the grab, when part of the 200 has already run, so the
    // lower bound is 150.
    EXPECT_GE(clock.elapsed(), 150);
}

TEST(TipWndTest, SizeIsTheTextPlusEight)
{
    // The tip's text is set in a 24-pixel cell of the UI face; the window adds 8 pixels each way.
    const QFontMetrics metrics(FontFromCellHeight(QStringLiteral("微软雅黑"), 24, 400));
    for (const QString& text : {QStringLiteral("copied"), QStringLiteral("已复制到剪贴板")}) {
        CTipWnd tip(text);
        EXPECT_EQ(tip.size(), metrics.size(Qt::TextSingleLine, text) + QSize(8, 8)) << text.toStdString();
        EXPECT_FALSE(tip.isVisible());
    }
}
