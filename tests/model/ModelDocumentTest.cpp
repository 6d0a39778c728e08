// Documents without any window: this program runs on a QGuiApplication and links the document
// model, the services and the engine only. Files are opened, edited, undone and saved through the
// document template, and every question a document asks reaches the callbacks of its services.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <string>
#include <vector>

#include "common/NeededLibraries.h"
#include "common/QpdfTool.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvEdt_MultiDocTemplate.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/IPD_Creator.h"
#include "tests/model/ModelTestSupport.h"

using modeltest::ScratchDir;
using modeltest::WritePdf;

namespace {

// The page count qpdf reads from the file, -1 when qpdf finds it damaged.
int QpdfPageCount(const QString& path)
{
    const std::string file = path.toStdString();
    if (orvend::test::QpdfOutput({"--check", file}).find("No syntax or stream encoding errors") == std::string::npos)
        return -1;
    return std::stoi(orvend::test::QpdfOutput({"--show-npages", file}));
}

QByteArray BytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Services whose prompts record what they were asked and answer as the test says.
struct RecordingPrompts {
    QStringList openErrors;
    QStringList proposedSaveFiles;
    QString saveTo;
    std::vector<CDocumentServices::SaveFailure> saveFailures;
    std::vector<CDocumentServices::SourceChangeQuestion> sourceQuestions;
    CDocumentServices::SourceAnswer sourceAnswer = CDocumentServices::SourceAnswer::Stop;

    CDocumentServices Services()
    {
        modeltest::LoadEngine();
        CDocumentServices services;
        services.showOpenError = [this](const QString& message) { openErrors << message; };
        services.chooseSaveFile = [this](const QString& proposed) {
            proposedSaveFiles << proposed;
            return saveTo;
        };
        services.reportSaveFailure = [this](const CDocumentServices::SaveFailure& f) { saveFailures.push_back(f); };
        services.askAboutSourceChange = [this](const CDocumentServices::SourceChangeQuestion& question) {
            sourceQuestions.push_back(question);
            return sourceAnswer;
        };
        return services;
    }
};

}  // namespace

TEST(ModelLinks, TheProgramOfTheModelTestsNeedsNoWidgetModule)
{
    const std::vector<std::string> needed = NeededLibraries("/proc/self/exe");
    ASSERT_FALSE(needed.empty());  // the reading found the list (libc is always on it)
    bool qtGui = false;
    for (const std::string& name : needed) {
        EXPECT_EQ(name.find("libQt6Widgets"), std::string::npos) << name;
        qtGui = qtGui || name.find("libQt6Gui") != std::string::npos;
    }
    EXPECT_TRUE(qtGui);  // the list is the one of a Qt program
    EXPECT_FALSE(LibraryIsLoaded("/libQt6Widgets.so"));
}

TEST(ModelDocument, IsOpenedEditedUndoneAndSavedWithoutAnyWindow)
{
    const QString folder = ScratchDir("model-edit-");
    const QString source = folder + "/three.pdf";
    ASSERT_TRUE(WritePdf(source, 3));
    RecordingPrompts prompts;
    prompts.saveTo = folder + "/two";
    COrvEdt_MultiDocTemplate docTemplate(prompts.Services());
    COrvendPDFDoc* document = docTemplate.OpenDocumentFile(source);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(prompts.openErrors.isEmpty());

    ASSERT_EQ(document->DeletePages(0, 1), 1);
    EXPECT_EQ(document->GetPageCount(), 2);
    document->GetUndoManager()->Undo();
    EXPECT_EQ(document->GetPageCount(), 3);
    document->GetUndoManager()->Redo();
    EXPECT_EQ(document->GetPageCount(), 2);

    ASSERT_TRUE(document->SaveAs());
    // Asked with the title in the file's folder; the chosen name gets the .pdf it lacked.
    EXPECT_EQ(prompts.proposedSaveFiles, QStringList{folder + "/three.pdf"});
    EXPECT_EQ(document->GetPathName(), folder + "/two.pdf");
    EXPECT_EQ(QpdfPageCount(folder + "/two.pdf"), 2);
    EXPECT_EQ(QpdfPageCount(source), 3);  // the file it came from stays as it was
    EXPECT_TRUE(prompts.saveFailures.empty());
}

TEST(ModelDocument, AFileThatDoesNotOpenIsToldThroughTheOpenErrorCallback)
{
    const QString path = ScratchDir("model-open-") + "/broken.pdf";
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.7\nnothing a reader could use\n");
    broken.close();
    RecordingPrompts prompts;
    COrvEdt_MultiDocTemplate docTemplate(prompts.Services());
    EXPECT_EQ(docTemplate.OpenDocumentFile(path), nullptr);
    EXPECT_FALSE(docTemplate.LastOpenDeclined());
    EXPECT_EQ(prompts.openErrors.size(), 1);
    EXPECT_TRUE(docTemplate.Documents().isEmpty());
}

TEST(ModelDocument, AFailedSaveIsReportedWithTheFileAndTheEnginesStatus)
{
    const QString folder = ScratchDir("model-fail-");
    ASSERT_TRUE(WritePdf(folder + "/a.pdf", 2));
    // A folder that cannot be: its parent is a file.
    const QString target = folder + "/a.pdf/inside.pdf";
    RecordingPrompts prompts;
    prompts.saveTo = target;
    COrvEdt_MultiDocTemplate docTemplate(prompts.Services());
    COrvendPDFDoc* document = docTemplate.OpenDocumentFile(folder + "/a.pdf");
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->SaveAs());
    ASSERT_EQ(prompts.saveFailures.size(), 1u);
    EXPECT_EQ(prompts.saveFailures[0].path, target);
    EXPECT_NE(prompts.saveFailures[0].status, PD_SAVE_OK);
    EXPECT_EQ(QpdfPageCount(folder + "/a.pdf"), 2);
}

TEST(ModelDocument, AFileReplacedOnDiskIsAskedAboutAndWrittenOverOnlyWhenTheAnswerSaysSo)
{
    const QString folder = ScratchDir("model-source-");
    const QString path = folder + "/shared.pdf";
    ASSERT_TRUE(WritePdf(path, 3));
    RecordingPrompts prompts;
    COrvEdt_MultiDocTemplate docTemplate(prompts.Services());
    COrvendPDFDoc* document = docTemplate.OpenDocumentFile(path);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->DeletePages(0, 1), 1);
    // Another program puts its own version under the name.
    ASSERT_TRUE(WritePdf(folder + "/other.pdf", 5));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(folder + "/other.pdf", path));
    const QByteArray theirs = BytesOf(path);

    prompts.sourceAnswer = CDocumentServices::SourceAnswer::Stop;
    EXPECT_FALSE(document->Save());
    ASSERT_EQ(prompts.sourceQuestions.size(), 1u);
    EXPECT_EQ(prompts.sourceQuestions[0].path, path);
    EXPECT_TRUE(prompts.sourceQuestions[0].saving);
    EXPECT_FALSE(prompts.sourceQuestions[0].bytesGone);
    EXPECT_EQ(BytesOf(path), theirs);

    prompts.sourceAnswer = CDocumentServices::SourceAnswer::Replace;
    EXPECT_TRUE(document->Save());
    EXPECT_EQ(prompts.sourceQuestions.size(), 2u);
    EXPECT_EQ(QpdfPageCount(path), 2);
}
