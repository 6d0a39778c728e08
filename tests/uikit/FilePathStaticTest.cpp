/*
 * Checks how a path label shortens a long path, paints it and reports clicks. ElidePath takes the
 * measuring function as an argument, so its cases run without a font, while the painting and click
 * tests send events to a real label and look at its pixels or count its signals.
 */
#include <gtest/gtest.h>

#include "WidgetEvents.h"
#include "uikit/FilePathStatic.h"

using namespace orvend::test;

namespace {
// One unit per character keeps the cases readable.
int Chars(const QString& text)
{
    return int(text.size());
}
}  // namespace

TEST(FilePathStaticTest, LongPathKeepsItsBeginningAndFileName)
{
    const QString path = QStringLiteral("/home/user/documents/reports/2024/annual-report.pdf");
    struct Case {
        int width;
        const char* shown;
    } cases[] = {
        {200, "/home/user/documents/reports/2024/annual-report.pdf"},
        {30, "/home/use.../annual-report.pdf"},
        {22, "/.../annual-report.pdf"},
        {21, ".../annual-report.pdf"},
        {12, ".../annua..."},
    };
    // The path has 51 characters and its last part, with the slash, 18. At width 30 that leaves 9
    // for the beginning after the three dots; at 22 just the first slash is left, and at 21 that
    // goes too. At 12 the file name itself is cut: 4 + 5 + 3.
    for (const Case& c : cases) {
        const QString shown = CFilePathStatic::ElidePath(path, c.width, Chars);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.width;
        EXPECT_LE(shown.size(), c.width);
    }
}

TEST(FilePathStaticTest, BlueTextUnderlinedOnlyWhileHovered)
{
    CFilePathStatic label;
    label.resize(300, 24);
    label.SetText(QStringLiteral("/tmp/a.pdf"));
    auto bluePixels = [&label] {
        const QImage image = label.grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The comparison adds 1 for a clearly blue pixel and 0 otherwise; paler edge
                // pixels of the letters are not counted.
                count += c.blue() > 200 && c.red() < 100 && c.green() < 100;
            }
        return count;
    };
    const int plain = bluePixels();
    EXPECT_GT(plain, 0);
    SendEnter(&label);
    EXPECT_GT(bluePixels(), plain) << "the underline adds blue pixels";
    SendLeave(&label);
    EXPECT_EQ(bluePixels(), plain);
}

// The written file's path in the conversion dialogs opens its folder: a left click on the path
// reports it; a release outside, another button, or a path not (yet) written does not.
TEST(FilePathStaticTest, ALeftClickOnAShownPathIsReported)
{
    CFilePathStatic label;
    label.resize(300, 24);
    int clicks = 0;
    QObject::connect(&label, &CFilePathStatic::clicked, [&clicks] { ++clicks; });
    SendClick(&label, QPoint(10, 10));
    EXPECT_EQ(clicks, 0) << "no path shown";
    label.SetText(QStringLiteral("/tmp/reports/annual-report.pdf"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("/tmp/reports/annual-report.pdf")) << "the whole path, however short it is shown";
    SendMousePress(&label, QPoint(10, 10), Qt::RightButton);
    SendMouseRelease(&label, QPoint(10, 10), Qt::RightButton);
    SendMousePress(&label, QPoint(10, 10));
    // x = 400 lies outside the 300 pixel wide label, so this press and release do not make a
    // click.
    SendMouseRelease(&label, QPoint(400, 10));
    EXPECT_EQ(clicks, 0);
    SendClick(&label, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
}
