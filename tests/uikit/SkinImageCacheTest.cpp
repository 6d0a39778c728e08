/*
 * Exercises the process-wide cache of skin pictures, which reads a file below its base folder at
 * the first request and then hands out the same kept image for that key. Preload can start the
 * reading ahead of the request, and a failed read is kept like a good one. Release drops the
 * folder and the pictures together, and the next GetInstance begins empty. As this state is shared
 * by the whole process, the fixture releases it before and after each test.
 */
#include "uikit/SkinImageCache.h"

#include "TestIconFiles.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Whether any of Qt's image plug-ins is loaded into this process.
bool ImagePlugInsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // The list of mapped files names each loaded shared library with its folder. If it can't be
    // opened the answer is true, so the caller's check fails instead of passing without evidence.
    return !maps.open(QIODevice::ReadOnly) || maps.readAll().contains("/imageformats/");
}

class SkinImageCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Another test in the same process may have left a base folder or pictures behind.
        CSkinImageCache::Release();
        // The closing slash is needed because the base folder is put directly in front of the
        // picture's name, without a separator.
        m_dir = QString::fromStdString(orvend::test::MakeScratchDir("skins")) + "/";
        QDir().mkpath(m_dir + "TitleBar");
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        ASSERT_TRUE(picture.save(m_dir + "TitleBar/FrameBackground.png"));
    }
    void TearDown() override { CSkinImageCache::Release(); }

    QString m_dir;
};

TEST_F(SkinImageCacheTest, BaseDirIsEmptyUntilSet)
{
    EXPECT_TRUE(CSkinImageCache::GetInstance()->GetBaseDir().isEmpty());
    CSkinImageCache::GetInstance()->SetBaseDir(m_dir);
    EXPECT_EQ(CSkinImageCache::GetInstance()->GetBaseDir(), m_dir);
}

TEST_F(SkinImageCacheTest, SameKeyGivesTheSameBitmapAndOtherSpellingLoadsAgain)
{
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    cache->SetBaseDir(m_dir);
    const QImage* first = cache->GetBitmap("TitleBar\\FrameBackground.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(8, 4));
    EXPECT_EQ(cache->GetBitmap("TitleBar\\FrameBackground.png"), first);
    // Keys are compared as spelled, case included, so this form gets an entry of its own whether
    // or not the file system finds a file for it. Callers share a picture only if they agree on
    // the spelling.
    const QImage* lower = cache->GetBitmap("titlebar\\framebackground.png");
    EXPECT_NE(lower, first);
    EXPECT_EQ(cache->GetBitmap("titlebar\\framebackground.png"), lower);
}

TEST_F(SkinImageCacheTest, AFailedReadIsKeptAndNeverRetried)
{
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    cache->SetBaseDir(m_dir);
    // A failure comes back as a valid pointer to a null image, so callers must test isNull and not
    // the pointer.
    const QImage* missing = cache->GetBitmap("Later.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isNull());
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(m_dir + "Later.png"));
    // The file exists by now, but the kept failure still answers. Only a Release would let it be
    // read.
    EXPECT_EQ(cache->GetBitmap("Later.png"), missing);
    EXPECT_TRUE(cache->GetBitmap("Later.png")->isNull());
}

TEST_F(SkinImageCacheTest, APreloadedPictureIsTheOneGetBitmapHandsOut)
{
    CSkinImageCache* cache = CSkinImageCache::GetInstance();
    cache->SetBaseDir(m_dir);
    cache->Preload("TitleBar\\FrameBackground.png");
    // Asking twice for the same picture, or for one that doesn't exist, must do no harm before
    // GetBitmap collects the result.
    cache->Preload("TitleBar\\FrameBackground.png");
    cache->Preload("Missing.png");
    const QImage* picture = cache->GetBitmap("TitleBar\\FrameBackground.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), QSize(8, 4));
    EXPECT_EQ(picture->pixelColor(3, 2), QColor(Qt::darkMagenta));
    // Held now: a later preload leaves the kept picture alone.
    cache->Preload("TitleBar\\FrameBackground.png");
    EXPECT_EQ(cache->GetBitmap("TitleBar\\FrameBackground.png"), picture);
    const QImage* missing = cache->GetBitmap("Missing.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isNull());
    // A reading nobody took ends with the cache.
    cache->Preload("Later.png");
    CSkinImageCache::Release();
}

TEST_F(SkinImageCacheTest, ReleaseTwiceIsHarmlessAndStartsAfresh)
{
    CSkinImageCache::GetInstance()->SetBaseDir(m_dir);
    CSkinImageCache::Release();
    CSkinImageCache::Release();
    EXPECT_TRUE(CSkinImageCache::GetInstance()->GetBaseDir().isEmpty());
}

// SkinPath only builds the name, so the folder needn't exist.
TEST_F(SkinImageCacheTest, SkinPathReadsBackslashesAsFolders)
{
    CSkinImageCache::GetInstance()->SetBaseDir("/opt/skins/");
    EXPECT_EQ(SkinPath("SelectPagePane\\FirstPage.pdf"), "/opt/skins/SelectPagePane/FirstPage.pdf");
    EXPECT_EQ(SkinPath("DropArrow.pdf"), "/opt/skins/DropArrow.pdf");
}

TEST_F(SkinImageCacheTest, TheBuiltTitleBarBackgroundLoads)
{
    CSkinImageCache::GetInstance()->SetBaseDir(orvend::test::BuiltSkinDir());
    const QImage* background = CSkinImageCache::GetInstance()->GetBitmap("TitleBar\\FrameBackground.png");
    ASSERT_FALSE(background->isNull());
    EXPECT_EQ(background->height(), 42);  // the caption band's height
}

// This doesn't use the fixture, whose SetUp saves a PNG through QImage and could bring the
// plug-ins into the child process as well.
TEST(SkinPictureReading, TheCaptionsPngIsReadWithoutQtsImagePlugIns)
{
    // In a process of its own: one that has read a picture before holds the plug-ins already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CSkinImageCache::GetInstance()->SetBaseDir(orvend::test::BuiltSkinDir());
            CSkinImageCache::GetInstance()->Preload("TitleBar\\FrameBackground.png");
            const QImage background = CSkinImageCache::GetInstance()->Read("TitleBar\\FrameBackground.png");
            std::exit(background.height() == 42 && !ImagePlugInsLoaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
