// The rules of the batch dialog that need no window: the operation table, the keys of created
// files, the names of inputs and outputs and the checks made before a run starts.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "common/TestEnvironment.h"
#include "conversion/BatchJob.h"
#include "conversion/BatchOperationTable.h"
#include "conversion/BatchPaths.h"
#include "conversion/BatchTexts.h"
#include "conversion/FileDialogFilter.h"

namespace {

QString Scratch()
{
    static const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("batch-rules"));
    return dir;
}

bool Touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x", 1) == 1;
}

}  // namespace

TEST(BatchOperationTable, KeysFindTheirFirstRowAndEachModeReachesOneWorker)
{
    using namespace BatchOperationTable;
    EXPECT_EQ(RowByKey("pdf-to-ocr"), 11);
    EXPECT_EQ(RowByKey("split"), 26);
    EXPECT_EQ(RowByKey("compress"), 29);
    EXPECT_EQ(RowByKey(""), -1);
    EXPECT_EQ(RowByKey("Combin"), -1) << "keys are compared with case";
    EXPECT_EQ(RowByCode(27), 29);
    EXPECT_EQ(WorkerFor("pdf-to-jpg", 1), kConvertWorker);
    EXPECT_EQ(WorkerFor("", 2), kCreateWorker);
    EXPECT_EQ(WorkerFor("", 8), kNoWorker);
    EXPECT_EQ(WorkerFor("update-wm", 5), kPageDesignWorker);
    EXPECT_EQ(WorkerFor("combin", 8), kCombineWorker);
    EXPECT_EQ(WorkerFor("split", 9), kSplitWorker);
    EXPECT_EQ(WorkerFor("compress", 10), kCompressWorker);
}

TEST(BatchOperationTable, CreatedFilesGetTheirKeyWhateverTheCaseOfTheirExtension)
{
    const struct {
        const char* extension;
        const char* key;
    } cases[] = {
        {"docx", "word-to-pdf"}, {"DOC", "word-to-pdf"},   {"Xlsx", "excel-to-pdf"},  {"pptx", "ppt-to-pdf"},
        {"TXT", "text-to-pdf"},  {"TIFF", "images-to-pdf"}, {"tif", "images-to-pdf"}, {"jpe", "images-to-pdf"},
        {"JPG", "images-to-pdf"}, {"pdf", ""},              {"", ""},                  {"t.t", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchOperationTable::ExtensionToConvertKey(c.extension), QLatin1String(c.key)) << c.extension;
}

TEST(BatchPaths, OnlyAFileNamedWithThePdfExtensionIsAPdfAndAFolderDotIsNoExtension)
{
    const struct {
        const char* path;
        bool pdf;
        const char* base;
    } cases[] = {
        {"/in/a.pdf", true, "a"},        {"/in/B.PDF", true, "B"},          {"/in/c.Pdf", true, "c"},
        {"/in/a.xpdf", false, "a"},      {"/in/xpdf", false, "xpdf"},       {"/in.d/report", false, "report"},
        {"/in.d/a.b.pdf", true, "a.b"},  {"/in/.pdf", false, ".pdf"},        {"/in/a.pdf.txt", false, "a.pdf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatchPaths::IsPdfPath(c.path), c.pdf) << c.path;
        EXPECT_EQ(BatchPaths::BaseName(c.path), QString::fromUtf8(c.base)) << c.path;
    }
}

TEST(BatchPaths, NumberedNamesNeverNameAnExistingFileOrFolder)
{
    const QString folder = Scratch() + "/numbered";
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(BatchPaths::FreeFileName(folder, "a_Combin", ".pdf"), folder + "/a_Combin.pdf");
    ASSERT_TRUE(Touch(folder + "/a_Combin.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder + "/a_Combin1.pdf"));
    ASSERT_TRUE(QFile::link(folder + "/nowhere", folder + "/a_Combin2.pdf"));
    EXPECT_EQ(BatchPaths::FreeFileName(folder, "a_Combin", ".pdf"), folder + "/a_Combin3.pdf");
}

TEST(BatchJob, AMissingOutputFolderOrValueIsRefusedBeforeAnyWork)
{
    const QString folder = Scratch() + "/out";
    ASSERT_TRUE(QDir().mkpath(folder));
    BatchJob job;
    job.mode = 9;
    job.key = "split";
    job.files = {"/in/a.pdf"};
    job.outputFolder = folder;
    job.splitValue = "10";
    EXPECT_EQ(job.CheckBeforeStart(), 0u);

    BatchJob empty = job;
    empty.outputFolder = "  ";
    EXPECT_EQ(empty.CheckBeforeStart(), kBatchTextNoOutputFolder);
    BatchJob missing = job;
    missing.outputFolder = folder + "/gone";
    EXPECT_EQ(missing.CheckBeforeStart(), kBatchTextOutputFolderMissing);
    BatchJob aFile = job;
    ASSERT_TRUE(Touch(folder + "/file.pdf"));
    aFile.outputFolder = folder + "/file.pdf";
    EXPECT_EQ(aFile.CheckBeforeStart(), kBatchTextOutputFolderMissing);
    BatchJob same = empty;
    same.sameFolder = true;
    EXPECT_EQ(same.CheckBeforeStart(), 0u) << "each file's own folder needs no output folder";

    for (const char* value : {"", "0", "-3", "x"}) {
        BatchJob bad = job;
        bad.splitValue = value;
        EXPECT_EQ(bad.CheckBeforeStart(), kBatchTextSplitValueNeeded) << value;
        bad.splitMode = BatchJob::kByTopBookmarks;
        EXPECT_EQ(bad.CheckBeforeStart(), 0u) << "bookmarks need no value: " << value;
    }
    BatchJob none = job;
    none.files.clear();
    EXPECT_EQ(none.CheckBeforeStart(), kBatchTextNoFiles);
}

TEST(FileDialogFilter, TheTablesFiltersBecomeNameFilters)
{
    EXPECT_EQ(FileDialogFilter::ToNameFilters(QStringLiteral("PDF (*.pdf)|*.pdf||")), QStringList{"PDF (*.pdf)"});
    EXPECT_EQ(FileDialogFilter::ToNameFilters(QStringLiteral("All (*a;*.b;)|*a;*.b;|Text|*.txt||")),
              (QStringList{"All (*a *.b)", "Text (*.txt)"}));
}
