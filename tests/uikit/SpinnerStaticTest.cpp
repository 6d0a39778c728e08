/*
 * Covers a widget that turns a PDF picture in steps of five degrees, with optional background and
 * text. Loading keeps the document, StartSpin lets the steps come through the event loop, and each
 * step renders the turned picture if there is a document to render.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include "TestIconFiles.h"
#include "common/WaitFor.h"
#include "common/TestEnvironment.h"
#include "uikit/SpinnerStatic.h"

using namespace orvend::test;

TEST(SpinnerStaticTest, AngleStepsByFiveAndWraps)
{
    EXPECT_EQ(CSpinnerStatic::NextAngle(0), 5);
    EXPECT_EQ(CSpinnerStatic::NextAngle(355), 0);
    // Sizes in points become pixels at 72 points to the inch: 24 * 96 / 72 = 32 and 36 * 96 / 72 =
    // 48. Each axis has its own resolution, so 10 x 10 at 96 x 144 gives 13.3, rounded to 13, and
    // 20.
    EXPECT_EQ(CSpinnerStatic::NaturalSize(24, 36, 96, 96), QSize(32, 48));
    EXPECT_EQ(CSpinnerStatic::NaturalSize(10, 10, 96, 144), QSize(13, 20));
}

TEST(SpinnerStaticTest, AnimationStepsOnTheUiThreadAndRendersThePicture)
{
    LoadEngineOnce();
    const QString path = QDir(QString::fromStdString(MakeScratchDir("spin"))).filePath("spin.pdf");
    ASSERT_TRUE(WriteIconPdf(path, 1));
    CSpinnerStatic spinner;
    spinner.resize(80, 80);
    spinner.LoadSpinDocument(path);
    spinner.LoadBackground(path);
    ASSERT_TRUE(spinner.HasSpinDocument());
    EXPECT_FALSE(spinner.Background().isNull());
    spinner.StartSpin();
    EXPECT_TRUE(orvend::test::WaitFor([&spinner] { return spinner.Angle() >= 15; }, "the spinner turned"));
    EXPECT_FALSE(spinner.TurnedPicture().isNull());
    // The coloured square is centred on the page, so the middle pixel keeps its colour at whatever
    // angle the spin has reached.
    EXPECT_EQ(spinner.grab().toImage().pixelColor(40, 40), IconPageColor(0));
    spinner.StopSpin();
    spinner.StopSpin();
    EXPECT_FALSE(spinner.IsSpinning());
    const int stopped = spinner.Angle();
    // Gives a leftover step the chance to run, so an unchanged angle means that the spin has
    // really stopped.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(spinner.Angle(), stopped);
}

TEST(SpinnerStaticTest, BadFileKeepsNothingAndStepsOnlyRepaint)
{
    CSpinnerStatic spinner;
    spinner.LoadSpinDocument(QStringLiteral("/nonexistent.pdf"));
    EXPECT_FALSE(spinner.HasSpinDocument());
    spinner.Step();
    EXPECT_EQ(spinner.Angle(), 5);
    EXPECT_TRUE(spinner.TurnedPicture().isNull());
}

TEST(SpinnerStaticTest, TextNeedsAFont)
{
    CSpinnerStatic spinner;
    spinner.resize(60, 60);
    spinner.SetText(QStringLiteral("42%"));
    EXPECT_EQ(spinner.GetText(), QStringLiteral("42%"));
    const QImage without = spinner.grab().toImage();
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    // The font is passed by address and stays alive until after the grab.
    spinner.SetFont(&font);
    EXPECT_NE(spinner.grab().toImage(), without);
}
