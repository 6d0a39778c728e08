// A page showing a large image is drawn one piece first, so that the image is decoded once and
// shared through MuPDF's store instead of by every render thread at the same time.
#include "DocumentTestSupport.h"
#include "ImageFixtures.h"
#include "ViewerFixture.h"

namespace orvend::test {
namespace {

class ViewerImageTest : public ViewerFixture {};

TEST_F(ViewerImageTest, ALargeImageIsDecodedByOnePieceBeforeTheOthersAreHandedOut)
{
    m_path = m_folder.Path() + "/photo.pdf";
    WriteFileBytes(m_path, PhotoPdf(SmoothJpeg(kPhotoImageSize), kPhotoImageSize));
    OpenDocument(Load(m_path), 1200, 1200, 0);
    m_viewer->SetZoom(PD_ZOOM_CUSTOM, 5.0f, -1, -1, 1);  // a page of 1000 × 1000: four pieces in view
    m_viewer->GoToPage(0, 0);
    m_viewer->OnTimerStep();
    EXPECT_LE(Impl()->OutstandingJobs(), 1);
    ASSERT_TRUE(m_host->RunTimer(m_viewer.get()));
    EXPECT_TRUE(Impl()->IsViewComplete());
    EXPECT_EQ(Impl()->CachedBytes(), 1000u * 1000 * 3);
}

}  // namespace
}  // namespace orvend::test
