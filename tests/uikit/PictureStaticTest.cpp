// Picture static: the picture stretched over the whole static, loaded once.
#include <QImage>
#include <gtest/gtest.h>

#include "common/TestEnvironment.h"
#include "uikit/PictureStatic.h"

namespace {

// A picture of a single colour keeps that colour when it is scaled, so the tests can compare
// pixels for equality.
QString WritePng(const QString& name, QRgb colour)
{
    const QString path = QString::fromStdString(orvend::test::MakeScratchDir("picture")) + u'/' + name;
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

TEST(PictureStaticTest, StretchesThePictureOverTheStatic)
{
    CPictureStatic picture;
    picture.resize(100, 60);
    picture.LoadPicture(WritePng(QStringLiteral("red.png"), qRgb(255, 0, 0)));
    ASSERT_TRUE(picture.HasPicture());
    const QImage shown = picture.grab().toImage();
    EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 0, 0));
    // Near the bottom right corner of the 100 by 60 static: a picture drawn at its own 4 by 2
    // pixels would not reach here.
    EXPECT_EQ(shown.pixel(98, 58), qRgb(255, 0, 0));
}

TEST(PictureStaticTest, SecondLoadKeepsTheFirstPicture)
{
    CPictureStatic picture;
    picture.resize(10, 10);
    picture.LoadPicture(WritePng(QStringLiteral("red.png"), qRgb(255, 0, 0)));
    // A static that already holds a picture ignores this call, so loading again cannot switch it
    // to another file.
    picture.LoadPicture(WritePng(QStringLiteral("blue.png"), qRgb(0, 0, 255)));
    EXPECT_EQ(picture.grab().toImage().pixel(5, 5), qRgb(255, 0, 0));
}

TEST(PictureStaticTest, UnreadableFileLeavesItEmpty)
{
    CPictureStatic picture;
    picture.LoadPicture(QStringLiteral("/nonexistent/picture.png"));
    EXPECT_FALSE(picture.HasPicture());
}

}  // namespace
