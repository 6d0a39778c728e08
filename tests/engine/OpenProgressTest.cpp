// Opening reports its progress, can be cancelled from another thread, and stays within its
// bounds: an 8 GiB file of nothing but "%PDF" (which MuPDF repairs byte by byte) fails cleanly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "DocumentTestSupport.h"
#include "common/HostileFixtures.h"
#include "engine/IPD_OpenProgress.h"

namespace orvend::test {
namespace {

constexpr int64_t kSparseSize = int64_t(8) << 30;

// Records what opening reports; cancels once asked to (from any thread) or past a position.
class RecordingOpenProgress final : public IPD_OpenProgress {
public:
    int OnOpenProgress(int64_t position, int64_t fileSize) override
    {
        positions.push_back(position);
        sizes.push_back(fileSize);
        reported.store(true);
        return cancel.load() || (cancelAt >= 0 && position >= cancelAt) ? 1 : 0;
    }

    std::vector<int64_t> positions;
    std::vector<int64_t> sizes;
    int64_t cancelAt = -1;
    std::atomic<bool> cancel{false};
    std::atomic<bool> reported{false};
};

class OpenProgress : public EngineDocumentTest {
protected:
    void TearDown() override { PDSDK_SetWorkBounds(nullptr); }

    // 8 GiB that begin with a PDF header and hold nothing else; sparse, so it takes no disk.
    std::string MakeSparseFile()
    {
        const std::string path = PathIn("sparse.pdf");
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(9, ::write(fd, "%PDF-1.7\n", 9));
        EXPECT_EQ(0, ::ftruncate(fd, kSparseSize));
        ::close(fd);
        return path;
    }
};

TEST_F(OpenProgress, AHugeFileOfNothingFailsWithinTheOpenBound)
{
    const std::string path = MakeSparseFile();
    ScopedWorkBounds bounds(20000, 1024, 300, 1024);
    DocumentPtr document(PDSDK_NewDocument());
    EXPECT_EQ(PD_LOAD_OVER_BOUND, document->Load(path.c_str(), 0));
    EXPECT_EQ(0, document->CountPages());
    // The document is as good as new afterwards.
    WriteBlankPdf(PathIn("good.pdf"), 2);
    EXPECT_EQ(PD_LOAD_OK, document->Load(PathIn("good.pdf").c_str(), 0));
    EXPECT_EQ(2, document->CountPages());
}

TEST_F(OpenProgress, ReportsHowFarRepairGotAndStopsWhenCancelled)
{
    const std::string path = MakeSparseFile();
    RecordingOpenProgress progress;
    progress.cancelAt = 64 << 20;
    DocumentPtr document(PDSDK_NewDocument());
    document->SetOpenProgress(&progress);
    EXPECT_EQ(PD_LOAD_CANCELLED, document->Load(path.c_str(), 0));
    EXPECT_EQ(0, document->CountPages());
    ASSERT_GE(progress.positions.size(), 2u);
    EXPECT_EQ(0, progress.positions.front()) << "the first report comes at the start";
    EXPECT_GE(progress.positions.back(), progress.cancelAt);
    EXPECT_LT(progress.positions.back(), kSparseSize);
    for (size_t i = 1; i < progress.positions.size(); ++i)
        EXPECT_LE(progress.positions[i - 1], progress.positions[i]) << "repair reads the file from start to end";
    for (int64_t size : progress.sizes)
        EXPECT_EQ(kSparseSize, size);
}

// The program opens on a worker thread and cancels from the UI thread: a flag is all it takes.
TEST_F(OpenProgress, ACancelFromAnotherThreadStopsAnOpeningOnAWorker)
{
    const std::string path = MakeSparseFile();
    RecordingOpenProgress progress;
    DocumentPtr document(PDSDK_NewDocument());
    document->SetOpenProgress(&progress);
    IPD_Document* opening = document.get();
    std::future<int> status = std::async(std::launch::async, [&] { return opening->Load(path.c_str(), 0); });
    while (!progress.reported.load())
        std::this_thread::yield();
    progress.cancel.store(true);
    EXPECT_EQ(PD_LOAD_CANCELLED, status.get());
    EXPECT_EQ(0, document->CountPages());
}

// Taking up a file again (after a save) keeps the old one when that is cancelled.
TEST_F(OpenProgress, ACancelledReopenKeepsTheOpenDocument)
{
    WriteBlankPdf(PathIn("three.pdf"), 3);
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("three.pdf"), &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    RecordingOpenProgress progress;
    progress.cancel.store(true);
    document->SetOpenProgress(&progress);
    EXPECT_EQ(PD_LOAD_CANCELLED, document->Load(PathIn("three.pdf").c_str(), 1));
    EXPECT_EQ(3, document->CountPages());
    PagePtr page(document->GetPage(2));
    EXPECT_TRUE(page);
}

// A small file's opening is reported too, from 0, and is not cancelled by an idle hook.
TEST_F(OpenProgress, ASoundFileOpensWithTheHookInPlace)
{
    WriteBlankPdf(PathIn("two.pdf"), 2);
    RecordingOpenProgress progress;
    DocumentPtr document(PDSDK_NewDocument());
    document->SetOpenProgress(&progress);
    EXPECT_EQ(PD_LOAD_OK, document->Load(PathIn("two.pdf").c_str(), 0));
    EXPECT_EQ(2, document->CountPages());
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(0, progress.positions.front());
}

}  // namespace
}  // namespace orvend::test
