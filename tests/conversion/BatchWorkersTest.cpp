// The combine, split and compress workers on real PDF files through the real engine.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "BatchTestSupport.h"
#include "common/TestEnvironment.h"
#include "conversion/BatchWorkers.h"
#include "conversion/ParallelFileRun.h"
#include "engine/PDSDK.h"
#include "common/SplitTestSupport.h"

using namespace batchtest;

namespace {

class BatchWorkersTest : public CBatchWorkerFixture {};

const QString kLockedPassword = QStringLiteral("pässwörd ✓");

}  // namespace

TEST_F(BatchWorkersTest, CombineMergesTheGoodFilesInOrderAndMarksEachOnce)
{
    ASSERT_TRUE(WriteTextFile(m_in + "/a.pdf", "alpha", 2));
    ASSERT_TRUE(WriteEncryptedFile(m_in + "/locked.pdf", "locked", kLockedPassword));
    ASSERT_TRUE(WriteDamagedFile(m_in + "/broken.pdf"));
    ASSERT_TRUE(WriteTextFile(m_in + "/UPPER.PDF", "upper"));
    ASSERT_TRUE(WriteTextFile(m_in + "/notes.txt", "text"));
    BatchJob job = Job({m_in + "/a.pdf", m_in + "/locked.pdf", m_in + "/broken.pdf", m_in + "/UPPER.PDF", m_in + "/notes.txt"});
    job.passwords.insert(m_in + "/locked.pdf", kLockedPassword);
    CRecordingSink sink;
    const BatchOutcome outcome = BatchWorkers::Combine(job, sink);

    EXPECT_EQ(outcome.done, 3);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(sink.FinalState(0), kBatchFileDone);
    EXPECT_EQ(sink.FinalState(1), kBatchFileDone) << "the password reaches the engine as typed";
    EXPECT_EQ(sink.FinalState(2), kBatchFileFailed);
    EXPECT_EQ(sink.FinalState(3), kBatchFileDone);
    EXPECT_EQ(sink.FinalState(4), kBatchFileSkipped);
    EXPECT_EQ(outcome.resultPath, m_out + "/a_Combin.pdf");
    EXPECT_EQ(PageCount(outcome.resultPath), 4);
    const QString text = MutoolText(outcome.resultPath);
    EXPECT_LT(text.indexOf("alpha page 2"), text.indexOf("locked page 1"));
    EXPECT_LT(text.indexOf("locked page 1"), text.indexOf("upper page 1"));
    EXPECT_TRUE(QpdfAccepts(outcome.resultPath));

    CRecordingSink again;
    const BatchOutcome second = BatchWorkers::Combine(job, again);
    EXPECT_EQ(second.done, 3) << "each run counts its own files";
    EXPECT_EQ(second.resultPath, m_out + "/a_Combin1.pdf") << "the first result is not written over";
    EXPECT_EQ(PageCount(m_out + "/a_Combin.pdf"), 4);
}

TEST_F(BatchWorkersTest, CombineWithTheSameFolderChoiceWritesBesideTheFirstFile)
{
    ASSERT_TRUE(WriteTextFile(m_in + "/a.pdf", "alpha"));
    ASSERT_TRUE(WriteTextFile(m_in + "/b.pdf", "beta"));
    BatchJob job = Job({m_in + "/a.pdf", m_in + "/b.pdf"});
    job.sameFolder = true;
    job.outputFolder.clear();
    CRecordingSink sink;
    const BatchOutcome outcome = BatchWorkers::Combine(job, sink);
    EXPECT_EQ(outcome.resultPath, m_in + "/a_Combin.pdf");
    EXPECT_EQ(PageCount(outcome.resultPath), 2);
}

TEST_F(BatchWorkersTest, ACancelledCombineWritesNothingAndAFailedSaveMarksTheFilesFailed)
{
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(WriteTextFile(m_in + "/" + name + ".pdf", name));
    const BatchJob job = Job({m_in + "/a.pdf", m_in + "/b.pdf", m_in + "/c.pdf"});
    CRecordingSink cancelling;
    cancelling.cancelAfterMarks = 2;
    const BatchOutcome cancelled = BatchWorkers::Combine(job, cancelling);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(FilesUnder(m_out).isEmpty());

    BatchJob gone = job;
    gone.outputFolder = m_out + "/removed-after-the-check";
    CRecordingSink sink;
    const BatchOutcome failed = BatchWorkers::Combine(gone, sink);
    EXPECT_EQ(failed.done, 0);
    EXPECT_EQ(failed.failed, 3);
    EXPECT_TRUE(failed.resultPath.isEmpty());
}

TEST_F(BatchWorkersTest, SplitWritesPartsIntoAFolderPerFileAndMarksFailuresAndSkips)
{
    ASSERT_TRUE(splittest::WriteBook(m_in + "/book.pdf", 25));
    ASSERT_TRUE(WriteDamagedFile(m_in + "/broken.pdf"));
    ASSERT_TRUE(WriteTextFile(m_in + "/notes.txt", "text"));
    BatchJob job = Job({m_in + "/book.pdf", m_in + "/broken.pdf", m_in + "/notes.txt"});
    job.splitValue = "10";
    CRecordingSink sink;
    const BatchOutcome outcome = BatchWorkers::Split(job, sink);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(sink.FinalState(1), kBatchFileFailed);
    EXPECT_EQ(sink.FinalState(2), kBatchFileSkipped);
    EXPECT_EQ(FilesUnder(m_out), (QStringList{"book/Part 1_book.pdf", "book/Part 2_book.pdf", "book/Part 3_book.pdf"}));
    EXPECT_EQ(PageCount(m_out + "/book/Part 3_book.pdf"), 5);

    CRecordingSink again;
    BatchWorkers::Split(job, again);
    EXPECT_TRUE(QFileInfo(m_out + "/book1/Part 1_book.pdf").isFile()) << "a second run gets a folder of its own";
}

TEST_F(BatchWorkersTest, CompressNeverGrowsAFileNorWritesOverItsSource)
{
    ASSERT_TRUE(splittest::WriteBook(m_in + "/bulky.pdf", 3, {}, 64 * 1024));
    ASSERT_TRUE(WriteTextFile(m_in + "/small.pdf", "small"));
    ASSERT_TRUE(WriteEncryptedFile(m_in + "/locked.pdf", "locked", kLockedPassword));
    ASSERT_TRUE(WriteDamagedFile(m_in + "/broken.pdf"));
    BatchJob job = Job({m_in + "/bulky.pdf", m_in + "/small.pdf", m_in + "/locked.pdf", m_in + "/broken.pdf"});
    job.sameFolder = true;
    job.passwords.insert(m_in + "/locked.pdf", kLockedPassword);
    const QByteArray smallBytes = [&] {
        QFile file(m_in + "/small.pdf");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    CRecordingSink sink;
    const BatchOutcome outcome = BatchWorkers::Compress(job, sink);
    EXPECT_EQ(outcome.done, 3);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(sink.FinalState(3), kBatchFileFailed);
    for (const char* name : {"bulky", "small", "locked"}) {
        const QString result = m_in + "/" + name + "_Compressed.pdf";
        EXPECT_LE(QFileInfo(result).size(), QFileInfo(m_in + "/" + name + ".pdf").size()) << name;
        EXPECT_TRUE(QpdfAccepts(result) || QString(name) == "locked") << name;
    }
    EXPECT_EQ(PageCount(m_in + "/locked_Compressed.pdf", kLockedPassword), 1);
    QFile small(m_in + "/small.pdf");
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    EXPECT_EQ(small.readAll(), smallBytes) << "the source is left as it was";
    EXPECT_EQ(FilesUnder(m_in), (QStringList{"broken.pdf", "bulky.pdf", "bulky_Compressed.pdf", "locked.pdf",
                                             "locked_Compressed.pdf", "small.pdf", "small_Compressed.pdf"}))
        << "no temporary file is left behind";
}

// Several files at once, the largest start first: a large file started last keeps the run
// waiting for it alone. Files of one size, and a file that cannot be read, keep the list's order.
TEST_F(BatchWorkersTest, SeveralAtOnceTheLargestFilesAreTakenFirst)
{
    const struct {
        const char* name;
        int bytes;  // -1: no such file
    } files[] = {{"a.pdf", 10}, {"b.pdf", 3000}, {"c.pdf", 10}, {"d.pdf", 500}, {"e.pdf", -1}, {"f.pdf", 3000}};
    QStringList paths;
    for (const auto& file : files) {
        paths << m_in + "/" + file.name;
        QFile out(paths.last());
        if (file.bytes >= 0) {
            ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(QByteArray(file.bytes, 'x')) == file.bytes);
        }
    }
    EXPECT_EQ(CParallelFileRun::LargestFirst(paths), (std::vector<int>{1, 5, 3, 0, 2, 4}));
}
