// Loading window: its picture per mode, the 10-degree steps every 50 ms through the UI
// thread's timer, and a real painted picture.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/uikit/TestIconFiles.h"
#include "uikit/LoadingWnd.h"
#include "uikit/SkinImageCache.h"

namespace {

// Mode 1 alone selects the loading picture here; the unlisted mode 7 falls back to the same
// picture as 0.
TEST(LoadingWndTest, PicksThePictureByMode)
{
    EXPECT_EQ(CLoadingWnd::IconForMode(1), QStringLiteral("ProgressCtrl/Loading.pdf"));
    EXPECT_EQ(CLoadingWnd::IconForMode(0), QStringLiteral("ProgressCtrl/Converting.pdf"));
    EXPECT_EQ(CLoadingWnd::IconForMode(7), QStringLiteral("ProgressCtrl/Converting.pdf"));
}

TEST(LoadingWndTest, StepsTenDegreesEveryFiftyMillisecondsOnTheUiThread)
{
    CLoadingWnd loading(1);
    EXPECT_EQ(loading.Timer().interval(), 50);
    EXPECT_TRUE(loading.Timer().isActive());
    // A QTimer fires in the event loop of the thread it lives in, so this keeps the repaint steps
    // on the UI thread.
    EXPECT_EQ(loading.Timer().thread(), QThread::currentThread());
    // Advance is called directly and no event loop runs meanwhile, so the timer adds no steps: 35
    // × 10 = 350, and the next step wraps to 0 instead of 360.
    for (int step = 0; step < 35; ++step)
        loading.Advance();
    EXPECT_EQ(loading.Angle(), 350);
    loading.Advance();
    EXPECT_EQ(loading.Angle(), 0);
}

TEST(LoadingWndTest, PaintsTheBusyPictureFromTheSkinFolder)
{
    orvend::test::LoadEngineOnce();
    CSkinImageCache::GetInstance()->SetBaseDir(orvend::test::BuiltSkinDir());
    CLoadingWnd loading(1);
    loading.resize(64, 64);
    const QImage image = loading.grab().toImage();
    // Counting non-white pixels proves that something was drawn without tying the test to the
    // picture's exact shape.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++drawn;
    EXPECT_GT(drawn, 20) << loading.IconPath().toStdString();
}

}  // namespace
