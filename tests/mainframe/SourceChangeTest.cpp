// The file changes on disk while it is open in the main window: another program rewrites it in
// place, or puts another version under its name. The next page load tells the user, and Ctrl+S
// writes nothing until the user has chosen (Save As, Reload, or for another version, Replace It).
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include "common/MainFrameTestSupport.h"
#include "common/EventPump.h"
#include "contracts/CommandIds.h"
#include "document/model/DocumentSourceFile.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/PDSDK.h"
#include "mainframe/MainFrame.h"

using namespace mainframe_test;

namespace {

QList<QStringList> NumberedPages(int count)
{
    QList<QStringList> pages;
    for (int i = 1; i <= count; ++i)
        pages.append({QStringLiteral("Page %1").arg(i)});
    return pages;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page count and first page's rotation of the file on disk.
std::pair<int, int> PagesAndRotationOnDisk(const QString& path)
{
    EngineRef<IPD_Document> document{PDSDK_NewDocument()};
    if (!document || document->Load(path.toUtf8().constData(), 0) != 0)
        return {-1, -1};
    EngineRef<IPD_Page> page{document->GetPage(0)};
    return {document->CountPages(), page ? page->GetRotation() : -1};
}

// What the user saw in the prompt about the changed file, and the buttons it offered.
struct SeenPrompt {
    int change = -1;
    QStringList buttons;
    QString text;
};

class SourceChangeTest : public CRunningProgram {
protected:
    void SetUp() override
    {
        CRunningProgram::SetUp();
        m_path = ScratchPath(QStringLiteral("%1.pdf").arg(
            QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()).replace(u'/', u'_')));
        ASSERT_TRUE(WriteTextPdf(m_path, NumberedPages(300)));
        m_other = m_path + QStringLiteral(".other");
        ASSERT_TRUE(WriteTextPdf(m_other, NumberedPages(2)));
    }

    // Opens the file and turns its first page, as the user's unsaved edit.
    COrvendPDFDoc* OpenAndEdit()
    {
        OpenWithKeys(m_path);
        COrvendPDFDoc* document = ActiveDocument();
        if (!document)
            return nullptr;
        ClickTab(cmd::kTabPages);
        ClickToolPane(cmd::kRotatePagesRight);
        ClickTab(cmd::kTabComment);
        return document;
    }

    // Another program writes the other file's bytes into the open file itself.
    void OverwriteInPlace()
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Bytes(m_other));
    }

    // Another program saves its version as a new file renamed over the name.
    void ReplaceByRename()
    {
        const QString next = m_path + QStringLiteral(".new");
        ASSERT_TRUE(QFile::copy(m_other, next));
        ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(m_path).constData()), 0);
    }

    // The next modal is the prompt about the changed file: it is noted and the named button is
    // clicked with the mouse.
    void AnswerPrompt(const char* button)
    {
        AnswerNextModal([this, button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || box->objectName() != QStringLiteral("sourceChanged")) {
                ADD_FAILURE() << "unexpected modal " << modal->metaObject()->className();
                modal->close();
                return;
            }
            m_prompt.change = box->property("orvendSourceChange").toInt();
            m_prompt.text = box->text() + u'\n' + box->informativeText();
            for (QAbstractButton* each : box->buttons())
                m_prompt.buttons << each->objectName();
            m_prompt.buttons.sort();
            auto* chosen = box->findChild<QAbstractButton*>(QString::fromLatin1(button));
            if (!chosen) {
                ADD_FAILURE() << "no button " << button;
                box->reject();
                return;
            }
            QTest::mouseClick(chosen, Qt::LeftButton);
        });
    }

    // Scrolls to the last page with the End key: its page is read from the file.
    void GoToTheEnd()
    {
        COrvEdt_PDFView* view = ActivePageView();
        ASSERT_NE(view, nullptr);
        QTest::keyClick(view->viewport(), Qt::Key_End);
        ProcessEvents();
        // Past the first page; where the view ends depends on whether the changed file's page
        // tree was read before the question, and the question is what these tests are about.
        ASSERT_GT(view->GetCurrentPageIndex(), 0);
    }

    QString m_path;
    QString m_other;
    SeenPrompt m_prompt;
};

// Overwritten in place (300 pages become 2): the next page load says so, and Ctrl+S writes
// nothing without the user's word (it used to report success and write the other file's two
// pages, without the user's page turn). Writing over it is not offered.
TEST_F(SourceChangeTest, AFileRewrittenInPlaceIsToldOnThePageLoadAndNotSavedOver)
{
    COrvendPDFDoc* document = OpenAndEdit();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->IsModified(), 1);
    OverwriteInPlace();
    const QByteArray others = Bytes(m_path);

    AnswerPrompt("cancel");
    GoToTheEnd();
    ASSERT_TRUE(PumpUntil([this] { return !m_seenModals.isEmpty(); }, 10000)) << "no word of the change";
    ProcessEvents();
    // The keys go to the main window again once the prompt is gone.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame(), 5000));
    EXPECT_EQ(m_prompt.change, int(CDocumentSourceFile::Change::Overwritten));
    EXPECT_TRUE(m_prompt.text.contains(QDir::toNativeSeparators(m_path))) << m_prompt.text.toStdString();

    m_prompt = SeenPrompt();
    AnswerPrompt("cancel");
    Keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_seenModals.size(), 2);
    EXPECT_EQ(m_prompt.change, int(CDocumentSourceFile::Change::Overwritten));
    EXPECT_EQ(m_prompt.buttons, QStringList({"cancel", "reload", "saveAs"}));
    EXPECT_EQ(Bytes(m_path), others) << "written over without the user's word";
    EXPECT_EQ(document->IsModified(), 1);
}

// Reload takes the file as it is now; the edit made here is dropped as the user chose.
TEST_F(SourceChangeTest, ReloadShowsTheRewrittenFile)
{
    COrvendPDFDoc* document = OpenAndEdit();
    ASSERT_NE(document, nullptr);
    OverwriteInPlace();
    AnswerPrompt("reload");
    Keys(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_seenModals.size(), 1);
    EXPECT_EQ(ActiveDocument(), document);
    EXPECT_EQ(document->GetPageCount(), 2);
    EXPECT_EQ(document->IsModified(), 0);
    EXPECT_EQ(PagesAndRotationOnDisk(m_path), std::make_pair(2, 0));
    // The reloaded file is the one the document reads now: saving it asks nothing.
    Keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_seenModals.size(), 1);
}

struct ReplacedCase {
    const char* button;
    std::pair<int, int> onDisk;  // pages and first-page rotation of the file under the name
    bool copyWritten;
};

class ReplacedFileTest : public SourceChangeTest, public testing::WithParamInterface<ReplacedCase> {};

// Another version renamed over the name (or saved by another copy of the program): Ctrl+S asks;
// Cancel keeps the other version, Replace It writes this document over it, Save As writes a copy
// and leaves the other version alone. It used to be overwritten without a word.
TEST_P(ReplacedFileTest, CtrlSAsksBeforeReplacingTheOtherVersion)
{
    const ReplacedCase& c = GetParam();
    COrvendPDFDoc* document = OpenAndEdit();
    ASSERT_NE(document, nullptr);
    ReplaceByRename();
    const QString copy = ScratchPath(QStringLiteral("kept-%1.pdf").arg(QString::fromLatin1(c.button)));
    QFile::remove(copy);
    document->SetSaveFileChooser([copy](const QString&) { return copy; });

    AnswerPrompt(c.button);
    Keys(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_seenModals.size(), 1) << "no question before saving";
    EXPECT_EQ(m_prompt.change, int(CDocumentSourceFile::Change::Replaced));
    EXPECT_EQ(m_prompt.buttons, QStringList({"cancel", "reload", "replace", "saveAs"}));
    EXPECT_EQ(PagesAndRotationOnDisk(m_path), c.onDisk);
    EXPECT_EQ(QFileInfo::exists(copy), c.copyWritten);
    if (c.copyWritten) {
        EXPECT_EQ(PagesAndRotationOnDisk(copy), std::make_pair(300, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, ReplacedFileTest,
                         testing::Values(ReplacedCase{"cancel", {2, 0}, false}, ReplacedCase{"replace", {300, 1}, false},
                                         ReplacedCase{"saveAs", {2, 0}, true}),
                         [](const testing::TestParamInfo<ReplacedCase>& info) {
                             return std::string(info.param.button);
                         });

// A file nobody else touched saves without a question, also after the first save.
TEST_F(SourceChangeTest, AnUnchangedFileSavesWithoutAQuestion)
{
    COrvendPDFDoc* document = OpenAndEdit();
    ASSERT_NE(document, nullptr);
    GoToTheEnd();
    Keys(Qt::Key_S, Qt::ControlModifier);
    ClickTab(cmd::kTabPages);
    ClickToolPane(cmd::kRotatePagesRight);
    Keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(m_seenModals.isEmpty()) << m_seenModals.join(u' ').toStdString();
    EXPECT_EQ(PagesAndRotationOnDisk(m_path), std::make_pair(300, 2));
}

}  // namespace
