#include "uikit/PdfIconPrefetch.h"

#include "TestIconFiles.h"
#include "common/TestEnvironment.h"
#include "uikit/PdfIcon.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class PdfIconPrefetchTest : public testing::Test {
protected:
    static void SetUpTestSuite() { orvend::test::LoadEngineOnce(); }
    void SetUp() override { m_dir = QString::fromStdString(orvend::test::MakeScratchDir("prefetch")) + "/"; }

    QString Icon(const QString& name, int pages)
    {
        const QString path = m_dir + name;
        EXPECT_TRUE(orvend::test::WriteIconPdf(path, pages, false));
        return path;
    }

    QString m_dir;
};

TEST_F(PdfIconPrefetchTest, HandsOutTheSamePicturesAsRenderingOnceEachAndNothingAfterItIsGone)
{
    const QString three = Icon("three.pdf", 3), five = Icon("five.pdf", 5);
    const std::optional<QList<QImage>> direct = LoadPdfIconPages(three, 20, 20, 4);
    ASSERT_TRUE(direct.has_value());
    ASSERT_EQ(direct->size(), 3);
    {
        // Duplicates render once; a missing file and an empty path are requests like any other.
        const CPdfIconPrefetch prefetch(
            {{three, 20, 20}, {three, 20, 20}, {five, 24, 24}, {m_dir + "missing.pdf", 20, 20}, {QString(), 20, 20}});
        EXPECT_EQ(prefetch.Waiting(), 3u);
        // Renamed away: a picture that is handed out now comes from the prefetch.
        ASSERT_TRUE(QFile::rename(three, three + ".gone"));
        const std::optional<QList<QImage>> taken = LoadPdfIconPages(three, 20, 20, 4);
        ASSERT_TRUE(taken.has_value());
        ASSERT_EQ(taken->size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(taken->at(i), direct->at(i)) << i;
        EXPECT_EQ(prefetch.Waiting(), 2u);
        // Taken once: the second load renders again, and the file is gone.
        EXPECT_FALSE(LoadPdfIconPages(three, 20, 20, 4).has_value());
        // Another size is not the prefetched picture; the page count is cut to what is asked.
        EXPECT_FALSE(CPdfIconPrefetch::Take(five, 20, 20, 4).has_value());
        const std::optional<std::optional<QList<QImage>>> two = CPdfIconPrefetch::Take(five, 24, 24, 2);
        ASSERT_TRUE(two.has_value() && two->has_value());
        EXPECT_EQ((*two)->size(), 2);
        // The missing file's answer is kept too: no pictures.
        const std::optional<std::optional<QList<QImage>>> missing =
            CPdfIconPrefetch::Take(m_dir + "missing.pdf", 20, 20, 4);
        ASSERT_TRUE(missing.has_value());
        EXPECT_FALSE(missing->has_value());
        EXPECT_EQ(prefetch.Waiting(), 0u);
        ASSERT_TRUE(QFile::rename(three + ".gone", three));
    }
    {
        const CPdfIconPrefetch prefetch({{three, 16, 16}});
        EXPECT_EQ(prefetch.Waiting(), 1u);
    }
    // What nobody took went with the prefetch.
    EXPECT_FALSE(CPdfIconPrefetch::Take(three, 16, 16, 4).has_value());
}

}  // namespace
