// Edited text on the page itself: what the page's text, a save and another reader show after
// typing, deleting, restyling, undoing and leaving the tool.
#include <QDir>
#include <QFile>
#include <QProcess>

#include "EditTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "editing/EditParaTool.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"
#include "program/OrvendPDFApp.h"

namespace edittest {
namespace {

constexpr float kHelloLineEnd = 72 + 27.336f;

// The text of page 0 of a PDF file as the engine extracts it, line ends as spaces.
QString FileText(const QString& path)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(QFile::encodeName(path).constData(), 0) != 0)
        return QString();
    EngineRef<IPD_Page> page(document->GetPage(0));
    EngineRef<IPD_TextPage> text(page ? page->GetTextPage() : nullptr);
    if (!text || text->Load() != 0 || text->CountChars() == 0)
        return QString();
    return QString::fromUtf8(text->GetTextRange(0, text->CountChars() - 1)).replace(QStringLiteral("\r\n"), " ").simplified();
}

class TextOnPageTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        path = QDir(ScratchDir()).filePath("page.pdf");
        ASSERT_FALSE(MakePdf(path, {{{72, 700, "Hello world"}, {72, 400, "Second paragraph here"}}}).isEmpty());
        ASSERT_TRUE(Open(path));
    }
    QPoint OnLine(float x, float y = 704) const { return At(0, x, y); }
    // The page's own text now (a fresh text page of the engine page).
    QString PageText()
    {
        Page(0)->ReloadTextPage();
        IPD_TextPage* text = Page(0)->GetTextPage();
        if (!text || text->CountChars() == 0)
            return QString();
        return QString::fromUtf8(text->GetTextRange(0, text->CountChars() - 1)).replace(QStringLiteral("\r\n"), " ").simplified();
    }

    QString path;
};

TEST_F(TextOnPageTest, TypedTextIsOnThePageInTheSavedFileAndGoesWithUndo)
{
    Click(OnLine(kHelloLineEnd));
    Type("XY");
    EXPECT_TRUE(PageText().contains(QStringLiteral("HelloXY world"))) << PageText().toStdString();
    ASSERT_TRUE(document->Save());
    EXPECT_TRUE(FileText(path).contains(QStringLiteral("HelloXY world"))) << FileText(path).toStdString();
    Command(cmd::kEditUndo);
    Command(cmd::kEditUndo);
    EXPECT_TRUE(PageText().contains(QStringLiteral("Hello world"))) << PageText().toStdString();
    EXPECT_FALSE(PageText().contains(QStringLiteral("XY")));
}

TEST_F(TextOnPageTest, LeavingTheToolKeepsADeletedParagraphOffThePage)
{
    // The paragraph taken as a whole (a press on its frame), then deleted with the key.
    IPD_Paragraph* second = ParagraphWith(0, "Second");
    ASSERT_TRUE(second);
    float quad[8];
    second->GetQuad(quad);
    Click(At(0, quad[0], quad[1]) + QPoint(-6, 0));
    Key(Qt::Key_Delete);
    app->SetCurrentTool("Hand", 1);
    EXPECT_FALSE(PageText().contains(QStringLiteral("Second"))) << PageText().toStdString();
    ASSERT_TRUE(document->Save());
    const QString saved = FileText(path);
    EXPECT_TRUE(saved.contains(QStringLiteral("Hello world"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("Second"))) << saved.toStdString();
}

TEST_F(TextOnPageTest, ARestyledAndRealignedParagraphIsWrittenAndReadByOtherReaders)
{
    Drag(OnLine(72 + 3.5f), OnLine(kHelloLineEnd));
    Tool()->SetBold(1);
    Tool()->SetFontSize(20);
    app->SetCurrentTool("Hand", 1);
    ASSERT_TRUE(document->Save());
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("txt"),
                                            QStringLiteral("-o"), QStringLiteral("-"), path});
    ASSERT_TRUE(mutool.waitForFinished(60000));
    const QString text = QString::fromUtf8(mutool.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Hello"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("world"))) << text.toStdString();
}

// Text edited on two pages, then the tool left: the text every other tool reads (the find bar,
// text selection) is the edited text on both pages, not only on the page edited last.
class TextOnTwoPagesTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        path = QDir(ScratchDir()).filePath("two.pdf");
        ASSERT_FALSE(MakePdf(path, {{{72, 700, "Hello world"}}, {{72, 700, "Second page"}}}).isEmpty());
        ASSERT_TRUE(Open(path));
    }
    // The page's text as the other tools have it now: the page's kept text page, not read again.
    QString KeptText(int page)
    {
        IPD_TextPage* text = Page(page)->GetTextPage();
        if (!text || text->CountChars() == 0)
            return QString();
        return QString::fromUtf8(text->GetTextRange(0, text->CountChars() - 1))
            .replace(QStringLiteral("\r\n"), " ")
            .simplified();
    }

    QString path;
};

TEST_F(TextOnTwoPagesTest, LeavingTheToolWritesTheEditsOfEveryPageNotOnlyTheLastOne)
{
    ASSERT_TRUE(KeptText(0).contains(QStringLiteral("Hello world")));
    ASSERT_TRUE(KeptText(1).contains(QStringLiteral("Second page")));
    Click(At(0, kHelloLineEnd, 704));
    Type("XY");
    View()->GoToPage(1, 0);
    Pump(50);
    // The second page's paragraph edited too, then taken as a whole (a press on its frame) and
    // deleted: nothing is left being edited.
    Click(At(1, 72 + 20, 704));
    Type("Q");
    IPD_Paragraph* second = ParagraphWith(1, "Q");
    ASSERT_TRUE(second);
    float quad[8];
    second->GetQuad(quad);
    Click(At(1, quad[0], quad[1]) + QPoint(-6, 0));
    Key(Qt::Key_Delete);
    app->SetCurrentTool("Hand", 1);
    EXPECT_TRUE(KeptText(0).contains(QStringLiteral("HelloXY world"))) << KeptText(0).toStdString();
    EXPECT_FALSE(KeptText(1).contains(QStringLiteral("Second"))) << KeptText(1).toStdString();
}

}  // namespace
}  // namespace edittest
