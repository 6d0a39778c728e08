// The image export's own run on a file through the real engine: each page is written while the
// next is drawn, yet every picture holds its own page (pages of other sizes between), progress
// comes on the caller's thread in the pages' order, and a cancel seen in progress leaves no later
// picture. The pictures are read back by Qt's reader (libpng), not by MuPDF.
#include <QColor>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BatchTestSupport.h"
#include "common/PdfBuilder.h"
#include "conversion/tools/PageImageWriter.h"
#include "conversion/tools/PdfToImageExport.h"

using namespace batchtest;

namespace {

struct PageShape {
    int width, height;  // points: pixels at 72 dpi
    int grey;  // the page is filled with this grey, 0 to 255
};

// Wide and tall pages in turn, and two alike in a row: a bitmap is handed on only to a page of
// its size, and never holds what the page before left.
const PageShape kPages[] = {{120, 60, 20}, {60, 120, 70}, {120, 60, 120}, {120, 60, 170}, {50, 50, 220}};
constexpr int kCount = int(std::size(kPages));

std::vector<std::string> PagesPdf()
{
    std::string kids;
    for (int i = 0; i < kCount; ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kCount) +
                                            " >>"};
    for (int i = 0; i < kCount; ++i) {
        const PageShape& page = kPages[i];
        const std::string size = std::to_string(page.width) + " " + std::to_string(page.height);
        // Three quarters of the page from its left edge: the rest stays white.
        const std::string content = std::to_string(page.grey / 255.0) + " g 0 0 " + std::to_string(page.width * 3 / 4) +
            " " + std::to_string(page.height) + " re f";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + "] /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    return objects;
}

class PdfToImageExportTest : public CBatchWorkerFixture {
protected:
    CPdfToImageJob Job() const
    {
        CPdfToImageJob job;
        job.source = m_in + "/pages.pdf";
        job.folder = m_out;
        job.base = QStringLiteral("pages");
        job.format = CPageImageWriter::Png;
        job.dpi = 72;
        return job;
    }
    QString Picture(int pageNumber) const { return m_out + QStringLiteral("/pages_Page%1.png").arg(pageNumber); }
};

TEST_F(PdfToImageExportTest, EveryPictureHoldsItsPageAndProgressComesInOrderOnTheCallersThread)
{
    ASSERT_TRUE(orvend::test::WritePdf((m_in + "/pages.pdf").toStdString(), PagesPdf()));
    std::vector<std::pair<int, int>> calls;
    bool elsewhere = false;
    const auto caller = std::this_thread::get_id();
    const std::atomic<bool> cancel{false};
    const CPdfToImageResult result = CPdfToImageExport::Run(Job(), cancel, [&](int page, int count) {
        calls.emplace_back(page, count);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        // Each page's picture is whole when its progress comes.
        EXPECT_FALSE(QImage(Picture(page)).isNull()) << page;
    });
    EXPECT_TRUE(result.loaded);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.pageCount, kCount);
    EXPECT_EQ(result.written, kCount);
    EXPECT_EQ(result.failed, 0);
    std::vector<std::pair<int, int>> expected;
    for (int page = 1; page <= kCount; ++page)
        expected.emplace_back(page, kCount);
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(elsewhere);
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i + 1);
        const QImage picture(Picture(i + 1));
        ASSERT_EQ(picture.size(), QSize(kPages[i].width, kPages[i].height));
        EXPECT_NEAR(QColor(picture.pixel(2, kPages[i].height / 2)).red(), kPages[i].grey, 1);
        EXPECT_EQ(QColor(picture.pixel(kPages[i].width - 2, kPages[i].height / 2)).red(), 255);
    }
    EXPECT_TRUE(QDir(m_out).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

TEST_F(PdfToImageExportTest, ACancelSeenInProgressLeavesNoLaterPicture)
{
    ASSERT_TRUE(orvend::test::WritePdf((m_in + "/pages.pdf").toStdString(), PagesPdf()));
    for (const int last : {1, 3}) {
        SCOPED_TRACE(last);
        QDir(m_out).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_out));
        std::atomic<bool> cancel{false};
        int calls = 0;
        const CPdfToImageResult result = CPdfToImageExport::Run(Job(), cancel, [&](int page, int) {
            ++calls;
            if (page == last)
                cancel = true;
        });
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.written, last);
        EXPECT_EQ(calls, last);
        QStringList expected;
        for (int page = 1; page <= last; ++page)
            expected << QStringLiteral("pages_Page%1.png").arg(page);
        EXPECT_EQ(QDir(m_out).entryList(QDir::Files, QDir::Name), expected);
    }
}

}  // namespace
