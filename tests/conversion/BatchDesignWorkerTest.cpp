// The page-design, compress and picture workers of the batch and the add-folder walk, on real
// files through the real engine: a watermark from an open document's design object stamped on
// copies loaded from disk, updated and removed in place; the optimiser's levels; pictures in
// every format with the password given when the file was added; folders walked without loops.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include <gtest/gtest.h>

#include <string>

#include "BatchTestSupport.h"
#include "common/PdfBuilder.h"
#include "common/TestEnvironment.h"
#include "common/UmaskScope.h"
#include "conversion/BatchConvertWorker.h"
#include "conversion/BatchDesignWorker.h"
#include "conversion/BatchFileList.h"
#include "conversion/BatchFolderWalk.h"
#include "conversion/BatchWorkers.h"
#include "conversion/MultiplDlg.h"
#include "conversion/tools/PageImageWriter.h"
#include "engine/EngineRef.h"
#include "engine/IPD_PageDesign.h"
#include "engine/PDSDK.h"

using namespace batchtest;

namespace {

const QString kSecret = QStringLiteral("pässwörd ✓");

class BatchDesignWorkerTest : public CBatchWorkerFixture {
protected:
    BatchJob Job(int mode, const QStringList& files) const
    {
        BatchJob job = CBatchWorkerFixture::Job(files);
        job.mode = mode;
        return job;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The pages of a file that carry a watermark, as the engine finds them.
    static QList<int> WatermarkedPages(const QString& path, const QString& password = QString())
    {
        EngineRef<IPD_Document> document(BatchWorkers::OpenPdf(path, password));
        IPD_PageDesign* design = document ? document->GetPageDesign() : nullptr;
        QList<int> pages;
        for (int i = 0; design && i < document->CountPages(); ++i)
            if (design->PageHasWatermark(i, 1))
                pages << i;
        return pages;
    }
};

// A document standing for the one open in the program, with a text watermark set up in its
// design object as the watermark dialog leaves it.
struct OpenDocument {
    EngineRef<IPD_Document> document;
    IPD_PageDesign* design = nullptr;
    bool Open(const QString& path, const char* text)
    {
        document.reset(BatchWorkers::OpenPdf(path, QString()));
        design = document ? document->GetPageDesign() : nullptr;
        if (!design)
            return false;
        design->SetSource(PD_DESIGN_WATERMARK, PD_SOURCE_TEXT, text, nullptr, nullptr, 0);
        design->SetRange(PD_DESIGN_WATERMARK, -1, -1, 1, 1);
        return true;
    }
};

std::string RawStream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A 4 x 4 inch page filled by an 800 x 800 photograph-like picture (200 pixels per inch).
bool WritePhotoPdf(const QString& path)
{
    std::string rgb(800 * 800 * 3, '\0');
    uint32_t seed = 7;
    for (size_t i = 0; i < rgb.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        rgb[i] = static_cast<char>((i / 3 % 800) / 4 + (i / 2400) / 8 + ((seed >> 16) % 7));
    }
    return orvend::test::WritePdf(QFile::encodeName(path).toStdString(), {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 288] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> >> >>",
        RawStream("", "q 288 0 0 288 0 0 cm /Im0 Do Q"),
        RawStream("/Type /XObject /Subtype /Image /Width 800 /Height 800 /ColorSpace /DeviceRGB /BitsPerComponent 8", rgb),
    });
}

// A sink that asks to stop once the first page's progress was told.
class CCancelOnProgressSink : public CRecordingSink {
public:
    void SetProgress(int percent) override
    {
        CRecordingSink::SetProgress(percent);
        if (percent > 0)
            cancelled = true;
    }
};

}  // namespace

TEST_F(BatchDesignWorkerTest, TheOpenDocumentsWatermarkGoesOnCopiesFromDiskAndTheOpenDocumentStaysAsItWas)
{
    ASSERT_TRUE(WriteTextFile(m_in + "/a.pdf", "alpha", 3));
    ASSERT_TRUE(WriteEncryptedFile(m_in + "/locked.pdf", "locked", kSecret));
    ASSERT_TRUE(WriteDamagedFile(m_in + "/broken.pdf"));
    ASSERT_TRUE(WriteTextFile(m_in + "/UPPER.PDF", "upper", 2));
    ASSERT_TRUE(WriteTextFile(m_in + "/notes.txt", "text"));
    const QByteArray before = Bytes(m_in + "/a.pdf");
    OpenDocument open;
    ASSERT_TRUE(open.Open(m_in + "/a.pdf", "BATCHMARK"));

    BatchJob job = Job(CMultiplDlg::kWatermark, {m_in + "/a.pdf", m_in + "/locked.pdf", m_in + "/broken.pdf",
                                                 m_in + "/UPPER.PDF", m_in + "/notes.txt"});
    job.passwords.insert(m_in + "/locked.pdf", kSecret);
    const BatchWorkers::DesignHolder holder = BatchWorkers::MakeDesignHolder(open.design, PD_DESIGN_WATERMARK);
    ASSERT_TRUE(holder);
    CRecordingSink sink;
    const BatchOutcome outcome = BatchWorkers::ApplyDesign(job, holder, sink);

    EXPECT_EQ(sink.FinalState(0), kBatchFileDone);
    EXPECT_EQ(sink.FinalState(1), kBatchFileDone) << "the password given when the file was added";
    EXPECT_EQ(sink.FinalState(2), kBatchFileFailed);
    EXPECT_EQ(sink.FinalState(3), kBatchFileDone);
    EXPECT_EQ(sink.FinalState(4), kBatchFileSkipped);
    EXPECT_EQ(outcome.done, 3);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.skipped, 1);
    EXPECT_EQ(FilesUnder(m_out), (QStringList{"UPPER.PDF", "a.pdf", "locked.pdf"}));
    EXPECT_EQ(WatermarkedPages(m_out + "/a.pdf"), (QList<int>{0, 1, 2}));
    EXPECT_EQ(WatermarkedPages(m_out + "/locked.pdf", kSecret), QList<int>{0});
    EXPECT_EQ(PageCount(m_out + "/locked.pdf"), -1) << "the copy keeps its encryption";
    EXPECT_TRUE(MutoolText(m_out + "/a.pdf").contains("BATCHMARK"));
    for (const char* name : {"a.pdf", "UPPER.PDF"})
        EXPECT_TRUE(QpdfAccepts(m_out + "/" + QLatin1String(name))) << name;
    EXPECT_TRUE(QpdfAccepts(m_out + "/locked.pdf", kSecret));
    // The open document and its file are untouched, and its design object is its own.
    EXPECT_EQ(Bytes(m_in + "/a.pdf"), before);
    EXPECT_FALSE(open.design->PageHasWatermark(0, 1));
    EXPECT_EQ(open.design->GetDocument(), open.document.get());

    // A second run into the same folder takes free names: nothing is replaced.
    CRecordingSink again;
    BatchWorkers::ApplyDesign(Job(CMultiplDlg::kWatermark, {m_in + "/a.pdf"}), holder, again);
    EXPECT_TRUE(QFileInfo::exists(m_out + "/a1.pdf"));
}

TEST_F(BatchDesignWorkerTest, UpdateAndRemoveInTheSameFolderReplaceTheSourceOnlyWhenWholeAndKeepItsPermissions)
{
    ASSERT_TRUE(WriteTextFile(m_in + "/a.pdf", "alpha", 2));
    ASSERT_TRUE(QFile::setPermissions(m_in + "/a.pdf", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFile::Permissions permissions = QFile::permissions(m_in + "/a.pdf");
    struct Step {
        const char* text;
        int action;
        QList<int> pages;
        const char* seen;
        const char* gone;
    };
    const Step steps[] = {
        {"FIRSTMARK", 0, {0, 1}, "FIRSTMARK", nullptr},
        {"SECONDMARK", 1, {0, 1}, "SECONDMARK", "FIRSTMARK"},
        {"SECONDMARK", 2, {}, nullptr, "SECONDMARK"},
    };
    for (const Step& step : steps) {
        OpenDocument open;
        ASSERT_TRUE(WriteTextFile(m_root + "/other.pdf", "other"));
        ASSERT_TRUE(open.Open(m_root + "/other.pdf", step.text));
        BatchJob job = Job(CMultiplDlg::kWatermark, {m_in + "/a.pdf"});
        job.sameFolder = true;
        job.designAction = step.action;
        CRecordingSink sink;
        const BatchOutcome outcome =
            BatchWorkers::ApplyDesign(job, BatchWorkers::MakeDesignHolder(open.design, PD_DESIGN_WATERMARK), sink);
        EXPECT_EQ(sink.FinalState(0), kBatchFileDone) << step.action;
        EXPECT_EQ(outcome.folders, QStringList{m_in});
        EXPECT_EQ(FilesUnder(m_in), QStringList{"a.pdf"}) << "no temporary file is left";
        EXPECT_EQ(WatermarkedPages(m_in + "/a.pdf"), step.pages) << step.action;
        const QString text = MutoolText(m_in + "/a.pdf");
        EXPECT_TRUE(text.contains("alpha page 2"));
        if (step.seen) {
            EXPECT_EQ(text.count(QLatin1String(step.seen)), 2) << "once per page: " << step.seen;
        }
        if (step.gone) {
            EXPECT_FALSE(text.contains(QLatin1String(step.gone))) << step.gone;
        }
        EXPECT_TRUE(QpdfAccepts(m_in + "/a.pdf"));
        EXPECT_EQ(QFile::permissions(m_in + "/a.pdf"), permissions);
    }
}

TEST_F(BatchDesignWorkerTest, AnElementThatCannotBeStampedFailsTheFileAndWritesNothing)
{
    ASSERT_TRUE(WriteTextFile(m_in + "/a.pdf", "alpha", 2));
    const QByteArray before = Bytes(m_in + "/a.pdf");
    OpenDocument open;
    ASSERT_TRUE(open.Open(m_in + "/a.pdf", ""));  // a watermark without text has nothing to draw
    for (bool sameFolder : {false, true}) {
        BatchJob job = Job(CMultiplDlg::kWatermark, {m_in + "/a.pdf"});
        job.sameFolder = sameFolder;
        CRecordingSink sink;
        const BatchOutcome outcome =
            BatchWorkers::ApplyDesign(job, BatchWorkers::MakeDesignHolder(open.design, PD_DESIGN_WATERMARK), sink);
        EXPECT_EQ(sink.FinalState(0), kBatchFileFailed);
        EXPECT_EQ(outcome.done, 0);
        EXPECT_TRUE(outcome.written.isEmpty());
    }
    EXPECT_TRUE(FilesUnder(m_out).isEmpty());
    EXPECT_EQ(FilesUnder(m_in), QStringList{"a.pdf"});
    EXPECT_EQ(Bytes(m_in + "/a.pdf"), before);
}

TEST_F(BatchDesignWorkerTest, AnOddPageRangeWorksOnEveryOtherPageOfEachFile)
{
    ASSERT_TRUE(WriteTextFile(m_in + "/ten.pdf", "ten", 10));
    OpenDocument open;
    ASSERT_TRUE(open.Open(m_in + "/ten.pdf", "RANGED"));
    const struct {
        int odd, even;
        QList<int> pages;
    } cases[] = {{1, 0, {2, 4, 6}}, {0, 1, {3, 5, 7}}, {1, 1, {2, 3, 4, 5, 6, 7}}};
    for (const auto& range : cases) {
        QDir(m_out).removeRecursively();
        QDir().mkpath(m_out);
        open.design->SetRange(PD_DESIGN_WATERMARK, 2, 7, range.odd, range.even);
        CRecordingSink sink;
        BatchWorkers::ApplyDesign(Job(CMultiplDlg::kWatermark, {m_in + "/ten.pdf"}),
                                  BatchWorkers::MakeDesignHolder(open.design, PD_DESIGN_WATERMARK), sink);
        EXPECT_EQ(WatermarkedPages(m_out + "/ten.pdf"), range.pages) << range.odd << range.even;
    }
}

TEST_F(BatchDesignWorkerTest, CompressionFollowsTheChosenLevelNeverGrowsAndNeverWritesOverItsSource)
{
    ASSERT_TRUE(WritePhotoPdf(m_in + "/photo.pdf"));
    ASSERT_TRUE(WriteTextFile(m_in + "/small.pdf", "small"));
    const qint64 source = QFileInfo(m_in + "/photo.pdf").size();
    qint64 sizes[2] = {0, 0};
    for (int level : {0, 3}) {
        const QString folder = m_out + QStringLiteral("/level%1").arg(level);
        ASSERT_TRUE(QDir().mkpath(folder));
        BatchJob job = Job(CMultiplDlg::kCompress, {m_in + "/photo.pdf", m_in + "/small.pdf"});
        job.key = QStringLiteral("compress");
        job.outputFolder = folder;
        job.compressionLevel = level;
        CRecordingSink sink;
        const BatchOutcome outcome = BatchWorkers::Compress(job, sink);
        EXPECT_EQ(outcome.done, 2);
        sizes[level ? 1 : 0] = QFileInfo(folder + "/photo_Compressed.pdf").size();
        EXPECT_LE(QFileInfo(folder + "/small_Compressed.pdf").size(), QFileInfo(m_in + "/small.pdf").size());
        EXPECT_TRUE(QpdfAccepts(folder + "/photo_Compressed.pdf"));
        EXPECT_EQ(PageCount(folder + "/photo_Compressed.pdf"), 1);
    }
    EXPECT_GT(sizes[0], 0);
    EXPECT_LT(sizes[0], source);
    EXPECT_LT(sizes[1], sizes[0]) << "the maximum level makes a smaller file than the low one";

    // Beside the source the result takes a name of its own.
    BatchJob job = Job(CMultiplDlg::kCompress, {m_in + "/small.pdf"});
    job.sameFolder = true;
    const QByteArray before = Bytes(m_in + "/small.pdf");
    CRecordingSink sink;
    EXPECT_EQ(BatchWorkers::Compress(job, sink).done, 1);
    EXPECT_EQ(Bytes(m_in + "/small.pdf"), before);
    EXPECT_TRUE(FilesUnder(m_in).contains("small_Compressed.pdf"));
}

TEST_F(BatchDesignWorkerTest, PicturesOfPagesComeInEveryFormatWithTheGivenPasswordAndStopWhenCancelled)
{
    ASSERT_TRUE(WriteTextFile(m_in + "/two.pdf", "two", 2));
    ASSERT_TRUE(WriteEncryptedFile(m_in + "/locked.pdf", "locked", kSecret));
    BatchConvertHooks hooks;
    hooks.exportImages = BatchWorkers::ExportPagesAsImages;
    const struct {
        int format;
        const char* extension;
        const char* reader;
    } formats[] = {{CPageImageWriter::Bmp, ".bmp", "bmp"}, {CPageImageWriter::Jpeg, ".jpg", "jpeg"},
                   {CPageImageWriter::Png, ".png", "png"}, {CPageImageWriter::Tiff, ".tiff", "tiff"},
                   {CPageImageWriter::Gif, ".gif", "gif"}};
    for (const auto& format : formats) {
        const QString folder = m_out + "/" + QLatin1String(format.reader);
        ASSERT_TRUE(QDir().mkpath(folder));
        BatchJob job = Job(CMultiplDlg::kConvertPdf, {m_in + "/two.pdf", m_in + "/locked.pdf"});
        job.key = QStringLiteral("pdf-to-png");
        job.imageFormat = format.format;
        job.outputFolder = folder;
        job.passwords.insert(m_in + "/locked.pdf", kSecret);
        CRecordingSink sink;
        const BatchOutcome outcome = BatchWorkers::Convert(job, hooks, sink);
        EXPECT_EQ(outcome.done, 2) << format.reader;
        const QString ext = QLatin1String(format.extension);
        EXPECT_EQ(FilesUnder(folder), (QStringList{"locked/locked_Page1" + ext, "two/two_Page1" + ext, "two/two_Page2" + ext}))
            << format.reader;
        QImageReader reader(folder + "/two/two_Page2" + ext);
        EXPECT_EQ(reader.format(), QByteArray(format.reader));
        EXPECT_FALSE(reader.read().isNull()) << format.reader;
        EXPECT_EQ(outcome.written, (QStringList{folder + "/two", folder + "/locked"}));
    }

    // Cancelled after the first page: the run stops; the file is stopped, not failed (it keeps its
    // running mark and is counted apart), and the page it finished stays. One at a time the
    // second file is not started; two at once no file fails.
    for (const int width : {1, 2}) {
        const QString folder = m_out + QStringLiteral("/cancelled%1").arg(width);
        ASSERT_TRUE(QDir().mkpath(folder));
        BatchJob job = Job(CMultiplDlg::kConvertPdf, {m_in + "/two.pdf", m_in + "/locked.pdf"});
        job.key = QStringLiteral("pdf-to-png");
        job.outputFolder = folder;
        job.passwords.insert(m_in + "/locked.pdf", kSecret);
        job.parallelFiles = width;
        CCancelOnProgressSink sink;
        const BatchOutcome outcome = BatchWorkers::Convert(job, hooks, sink);
        EXPECT_TRUE(outcome.cancelled) << width;
        EXPECT_EQ(outcome.failed, 0) << width;
        EXPECT_GE(outcome.stopped, 1) << width;
        EXPECT_NE(sink.FinalState(1), kBatchFileFailed) << width;
        if (width == 2)
            continue;  // which file's page comes first is the threads' business
        EXPECT_EQ(sink.FinalState(0), kBatchFileRunning);
        EXPECT_EQ(FilesUnder(folder), QStringList{"two/two_Page1.png"});
        EXPECT_EQ(outcome.written, QStringList{folder + "/two"});
        EXPECT_EQ(sink.FinalState(1), -1) << "the second file is not started";
    }
}

// The results of the batch workers are made as the user's other new files are: 0666 less the
// umask, never for the owner alone (split parts: SplitEngineTest).
TEST_F(BatchDesignWorkerTest, ResultsOfEveryWorkerFollowTheUmask)
{
    ASSERT_TRUE(WriteTextFile(m_in + "/a.pdf", "alpha", 2));
    OpenDocument open;
    ASSERT_TRUE(WriteTextFile(m_root + "/other.pdf", "other"));
    ASSERT_TRUE(open.Open(m_root + "/other.pdf", "MARK"));
    BatchConvertHooks hooks;
    hooks.exportImages = BatchWorkers::ExportPagesAsImages;
    for (const mode_t mask : {mode_t(027), mode_t(002)}) {
        const UmaskScope scope(mask);
        const QString folder = m_out + QStringLiteral("/mask%1").arg(unsigned(mask), 3, 8, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkpath(folder));
        CRecordingSink sink;
        BatchJob job = Job(CMultiplDlg::kWatermark, {m_in + "/a.pdf"});
        job.outputFolder = folder;
        BatchWorkers::ApplyDesign(job, BatchWorkers::MakeDesignHolder(open.design, PD_DESIGN_WATERMARK), sink);
        job.outputFolder = folder + "/compressed";
        ASSERT_TRUE(QDir().mkpath(job.outputFolder));
        BatchWorkers::Compress(job, sink);
        job = Job(CMultiplDlg::kConvertPdf, {m_in + "/a.pdf"});
        job.key = QStringLiteral("pdf-to-png");
        job.imageFormat = CPageImageWriter::Gif;
        job.outputFolder = folder + "/pictures";
        ASSERT_TRUE(QDir().mkpath(job.outputFolder));
        BatchWorkers::Convert(job, hooks, sink);
        const QStringList files = FilesUnder(folder);
        EXPECT_EQ(files, (QStringList{"a.pdf", "compressed/a_Compressed.pdf", "pictures/a/a_Page1.gif",
                                      "pictures/a/a_Page2.gif"}));
        for (const QString& file : files)
            EXPECT_EQ(FileModeOf(QFile::encodeName(folder + "/" + file).constData()), 0666u & ~unsigned(mask))
                << file.toStdString() << " under umask 0" << std::oct << unsigned(mask);
    }
}

TEST_F(BatchDesignWorkerTest, FolderWalkTakesExtensionsLiterallyIgnoringCaseAndNeverLoopsThroughLinks)
{
    for (const char* name : {"a.pdf", "B.PDF", "sub/c.Pdf", "sub/deeper/d.pdf", "odd.p?f", "oddx.pxf", "a.pdfx",
                             "notes.txt", "noextension", ".hidden/e.pdf"}) {
        const QString path = m_in + "/" + QLatin1String(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(WriteTextFile(path, "x"));
    }
    ASSERT_TRUE(QDir().mkpath(m_root + "/elsewhere"));
    ASSERT_TRUE(WriteTextFile(m_root + "/elsewhere/outside.pdf", "outside"));
    ASSERT_TRUE(QFile::link(m_in, m_in + "/sub/back-up"));  // a loop
    ASSERT_TRUE(QFile::link(m_root + "/elsewhere", m_in + "/sub/linked"));
    ASSERT_TRUE(QFile::link(m_in + "/a.pdf", m_in + "/sub/link-to-a.pdf"));

    const QSet<QString> extensions = BatchFolderWalk::ExtensionsOf(QStringLiteral("PDF|*.pdf;*ofd;*.p?f||"));
    EXPECT_EQ(extensions, (QSet<QString>{"pdf", "ofd", "p?f"}));
    QStringList found;
    for (const QString& path : BatchFolderWalk::FilesUnder(m_in, extensions))
        found << QDir(m_in).relativeFilePath(path);
    EXPECT_EQ(found, (QStringList{".hidden/e.pdf", "B.PDF", "a.pdf", "odd.p?f", "sub/c.Pdf", "sub/deeper/d.pdf",
                                  "sub/link-to-a.pdf"}));

    // The list takes a linked name of a listed file as that file, and shows 64-bit sizes.
    CBatchFileList list;
    EXPECT_TRUE(list.AddFile(m_in + "/a.pdf"));
    EXPECT_FALSE(list.AddFile(m_in + "/sub/link-to-a.pdf"));
    EXPECT_FALSE(list.AddFile(m_in + "/sub/../a.pdf"));
    EXPECT_TRUE(list.AddFile(m_in + "/B.PDF"));
    QFile big(m_in + "/big.png");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    const qint64 fiveGigabytes = qint64(5) << 30;
    ASSERT_TRUE(big.resize(fiveGigabytes));  // sparse: no disk is used
    big.close();
    EXPECT_TRUE(list.AddFile(m_in + "/big.png"));
    EXPECT_TRUE(list.item(2)->toolTip().contains(QLocale().formattedDataSize(fiveGigabytes)))
        << list.item(2)->toolTip().toStdString();
}
