// The fonts' start-up thread: what it does depends on what the UI thread tells it, and however
// start-up ends (no application, no font chosen) joining it never waits for ever.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "program/FontWarmUp.h"

TEST(FontWarmUp, FillsQtsFontDatabaseThenMeasuresTheChosenFont)
{
    CFontWarmUp warmUp;
    warmUp.Start();
    warmUp.ApplicationReady(true);
    QFont chosen = QApplication::font();
    chosen.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), chosen.family()});
    warmUp.FontChosen(chosen);
    warmUp.Join();
    EXPECT_TRUE(warmUp.FilledFontDatabase());
    EXPECT_TRUE(warmUp.MeasuredFont());
    // The UI thread's font is its own: the thread worked on a copy.
    EXPECT_EQ(chosen.families().value(0), QStringLiteral("WenQuanYi Micro Hei"));
}

TEST(FontWarmUp, EndsAtEachStepItIsNotToldToGoOn)
{
    struct Case {
        const char* what;
        bool told;            // ApplicationReady called
        bool guiApplication;  // its argument
        bool fontChosen;
        bool filled;
        bool measured;
    };
    const Case cases[] = {
        {"no application ever", false, false, false, false, false},
        {"an application without a GUI", true, false, true, false, false},
        {"no font chosen", true, true, false, true, false},
    };
    for (const Case& c : cases) {
        CFontWarmUp warmUp;
        warmUp.Start();
        if (c.told)
            warmUp.ApplicationReady(c.guiApplication);
        if (c.fontChosen)
            warmUp.FontChosen(QApplication::font());
        warmUp.Join();
        EXPECT_EQ(warmUp.FilledFontDatabase(), c.filled) << c.what;
        EXPECT_EQ(warmUp.MeasuredFont(), c.measured) << c.what;
    }
}

TEST(FontWarmUp, NeverStartedItHasNothingToJoinAndTheFirstAnswerCounts)
{
    CFontWarmUp idle;
    idle.ApplicationReady(true);
    idle.FontChosen(QApplication::font());
    idle.Join();
    EXPECT_FALSE(idle.FilledFontDatabase());

    // A later answer does not undo the first: told "no GUI", a second "GUI" is not heard.
    CFontWarmUp warmUp;
    warmUp.Start();
    warmUp.ApplicationReady(false);
    warmUp.ApplicationReady(true);
    warmUp.Join();
    EXPECT_FALSE(warmUp.FilledFontDatabase());
}
