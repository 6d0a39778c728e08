// The search-and-replace panel of the search pane: stepping from hit to hit with the page view,
// replacing one hit and every hit through the pages' paragraphs, the status line's counts and
// undo; and the rule that turns a hit's rectangles into the one the view scrolls to.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"
#include "navigation/HitRectMerge.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavSearchingView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "navigation/SearchReplaceDlg.h"
#include "program/OrvendPDFApp.h"
#include "uikit/SkinButton.h"

using namespace navtest;

namespace {

class SearchReplaceTest : public AppFixture {
protected:
    // The replace panel as the user reaches it: the panel's search button, then the header's
    // search-and-replace mode.
    CSearchReplaceDlg* ReplacePanel(IDocument* document)
    {
        COrvEdt_NavPanelView* panel = Panel(document);
        if (!panel)
            return nullptr;
        if (!panel->IsExpanded())
            QTest::keyClick(PageView(document)->viewport(), Qt::Key_F4);
        QTest::mouseClick(panel->Button(cmd::kNavSearch), Qt::LeftButton);
        auto* pane = qobject_cast<COrvEdt_NavSearchingView*>(panel->Pane(cmd::kNavSearch));
        CNavPaneTitleBar* header = panel->Header(cmd::kNavSearch);
        if (!pane || !header || !header->FindButton(cmd::kSearchReplace))
            return nullptr;
        QTest::mouseClick(header->FindButton(cmd::kSearchReplace), Qt::LeftButton);
        Pump(20);
        return pane->ReplacePanel()->isVisible() ? pane->ReplacePanel() : nullptr;
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void Press(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        Pump(10);
    }
    // The text of every page of the open document, as its engine pages hold it now.
    static QStringList DocumentTexts(IDocument* document)
    {
        QStringList texts;
        for (int i = 0; i < document->GetPageCount(); ++i) {
            IPage* page = document->GetPage(i);
            IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
            EngineRef<IPD_TextPage> text(engine ? engine->GetTextPage() : nullptr);
            const char* chars = text && text->Load() == 0 ? text->GetText(0, text->CountChars()) : nullptr;
            texts.append(QString::fromUtf8(chars ? chars : "").simplified());
        }
        return texts;
    }
    // The numbers of the status line's first line: the hits, then the replacements.
    static QList<int> StatusCounts(CSearchReplaceDlg* dlg)
    {
        QList<int> counts;
        const QString first = dlg->Status()->text().section(u'\n', 0, 0);
        for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("\\d+")).globalMatch(first))
            counts.append(match.captured().toInt());
        return counts;
    }
};

}  // namespace

TEST(HitRectMergeTest, AHitIsScrolledToByItsPartOnItsFirstLine)
{
    struct Case {
        const char* what;
        QList<FloatRect> rects;
        FloatRect merged, last;
    };
    const QList<Case> cases = {
        {"no rectangle", {}, {}, {}},
        {"one rectangle", {{10, 100, 30, 112}}, {10, 100, 30, 112}, {10, 100, 30, 112}},
        {"two on one line grow to their box",
         {{10, 100, 30, 112}, {30, 99, 50, 113}},
         {10, 99, 50, 113},
         {30, 99, 50, 113}},
        {"a wrapped hit keeps its first line",
         {{400, 100, 500, 112}, {72, 80, 120, 92}},
         {400, 100, 500, 112},
         {72, 80, 120, 92}},
        {"a rectangle half a line below ends the merge",
         {{10, 100, 30, 112}, {31, 70, 50, 82}},
         {10, 100, 30, 112},
         {31, 70, 50, 82}},
        {"after the merge ended, later rectangles only become the last",
         {{300, 100, 400, 112}, {400, 100, 500, 112}, {72, 80, 100, 92}, {100, 80, 140, 92}},
         {300, 100, 500, 112},
         {100, 80, 140, 92}},
    };
    for (const Case& c : cases) {
        const HitRects hit = HitRectMerge::Merge(c.rects);
        EXPECT_EQ(hit.merged, c.merged) << c.what;
        EXPECT_EQ(hit.last, c.last) << c.what;
        EXPECT_EQ(hit.first, c.rects.isEmpty() ? FloatRect() : c.rects.first()) << c.what;
    }
}

TEST_F(SearchReplaceTest, TypingEnablesTheButtonsAndEnterFindsOrReplaces)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("replace") + "/keys.pdf", {"alpha beta alpha"}));
    CSearchReplaceDlg* dlg = ReplacePanel(document);
    ASSERT_NE(dlg, nullptr);
    auto enabled = [dlg] {
        return QList<bool>{dlg->PreviousButton()->isEnabled(), dlg->NextButton()->isEnabled(),
                           dlg->ReplaceButton()->isEnabled(), dlg->ReplaceAllButton()->isEnabled()};
    };
    EXPECT_EQ(enabled(), QList<bool>({false, false, false, false}));
    QTest::keyClicks(dlg->SearchEdit(), QStringLiteral("alpha"));
    EXPECT_EQ(enabled(), QList<bool>({true, true, false, false}));
    QTest::keyClicks(dlg->ReplaceEdit(), QStringLiteral("omega"));
    EXPECT_EQ(enabled(), QList<bool>({true, true, true, true}));

    // Enter in the search edit finds; in the replace edit it replaces the hit found.
    QTest::keyClick(dlg->SearchEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg->HasHit());
    EXPECT_EQ(dlg->CurrentMatchIndex(), 0);
    EXPECT_EQ(DocumentTexts(document), QStringList({"alpha beta alpha"}));
    QTest::keyClick(dlg->ReplaceEdit(), Qt::Key_Return);
    EXPECT_EQ(DocumentTexts(document), QStringList({"omega beta alpha"}));
    EXPECT_EQ(document->IsModified(), 1);
    // The step went on to the next hit, after the text put in.
    EXPECT_TRUE(dlg->HasHit());

    // An empty replacement deletes nothing.
    Type(dlg->ReplaceEdit(), QString());
    EXPECT_FALSE(dlg->ReplaceButton()->isEnabled());
    QTest::keyClick(dlg->ReplaceEdit(), Qt::Key_Return);
    EXPECT_EQ(DocumentTexts(document), QStringList({"omega beta alpha"}));
}

TEST_F(SearchReplaceTest, ANextThatScrolledGoesOnFromItsHitNotFromTheTopOfThePage)
{
    const QString path = MakeTextPdf(ScratchDir("replace") + "/steps.pdf",
                                     {"alpha one alpha", "alpha two alpha", "alpha three alpha", "alpha four alpha"});
    IDocument* document = Open(path);
    CSearchReplaceDlg* dlg = ReplacePanel(document);
    ASSERT_NE(dlg, nullptr);
    COrvEdt_PDFView* view = PageView(document);
    ASSERT_EQ(view->GetCurrentPageIndex(), 0);
    QTest::keyClicks(dlg->SearchEdit(), QStringLiteral("alpha"));
    auto step = [&] {
        Press(dlg->NextButton());
        return QPair<int, int>(dlg->PageIndex(), dlg->CurrentMatchIndex());
    };
    EXPECT_EQ(step(), qMakePair(0, 0));
    EXPECT_EQ(step(), qMakePair(0, 10));
    // The next hit is on the next page, out of sight: the view scrolls to it and turns the page.
    EXPECT_EQ(step(), qMakePair(1, 0));
    EXPECT_EQ(view->GetCurrentPageIndex(), 1) << "the hit should have been scrolled to";
    // The step goes on from that hit, not from the top of the page the view turned to.
    EXPECT_EQ(step(), qMakePair(1, 10));

    // Replace takes exactly the hit shown.
    QTest::keyClicks(dlg->ReplaceEdit(), QStringLiteral("omega"));
    Press(dlg->ReplaceButton());
    EXPECT_EQ(DocumentTexts(document).value(1), QStringLiteral("alpha two omega"));

    // The user turning the page moves the cursor to the top of that page.
    view->GoToPage(3, 1);
    Pump(20);
    EXPECT_EQ(step(), qMakePair(3, 0));
}

TEST_F(SearchReplaceTest, TheStatusCountsHitsAndReplacementsApart)
{
    // One hit upright, one in text turned a quarter: the engine does not edit turned text.
    const QString path = MakeContentPdf(ScratchDir("replace") + "/turned.pdf",
                                        {"BT /F1 14 Tf 72 720 Td (alpha upright) Tj ET "
                                         "BT /F1 14 Tf 0 1 -1 0 300 300 Tm (alpha turned) Tj ET"});
    IDocument* document = Open(path);
    CSearchReplaceDlg* dlg = ReplacePanel(document);
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->SearchEdit(), QStringLiteral("alpha"));
    QTest::keyClicks(dlg->ReplaceEdit(), QStringLiteral("omega"));
    Press(dlg->ReplaceAllButton());
    EXPECT_EQ(dlg->ReplacementCount(), 1);
    EXPECT_EQ(StatusCounts(dlg), QList<int>({2, 1})) << dlg->Status()->text().toStdString();
    const QString text = DocumentTexts(document).value(0);
    EXPECT_TRUE(text.contains(QStringLiteral("omega upright"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("alpha"))) << text.toStdString();
}

TEST_F(SearchReplaceTest, ReplaceAllWithoutHitsLeavesTheDocumentUnmodifiedAndNoStep)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("replace") + "/none.pdf", {"alpha beta", "gamma"}));
    CSearchReplaceDlg* dlg = ReplacePanel(document);
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->SearchEdit(), QStringLiteral("zeta"));
    QTest::keyClicks(dlg->ReplaceEdit(), QStringLiteral("omega"));
    Press(dlg->ReplaceAllButton());
    EXPECT_EQ(StatusCounts(dlg), QList<int>({0, 0}));
    EXPECT_EQ(document->IsModified(), 0);
    EXPECT_EQ(document->GetUndoManager()->CanUndo(), 0);
}

TEST_F(SearchReplaceTest, ReplaceAllOverSeveralPagesIsOneUndoStep)
{
    const QStringList before = {"alpha a", "alpha b alpha", "c", "d alpha"};
    IDocument* document = Open(MakeTextPdf(ScratchDir("replace") + "/all.pdf", before));
    CSearchReplaceDlg* dlg = ReplacePanel(document);
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->SearchEdit(), QStringLiteral("alpha"));
    QTest::keyClicks(dlg->ReplaceEdit(), QStringLiteral("omega"));
    Press(dlg->ReplaceAllButton());
    const QStringList after = {"omega a", "omega b omega", "c", "d omega"};
    EXPECT_EQ(DocumentTexts(document), after);
    EXPECT_EQ(StatusCounts(dlg), QList<int>({4, 4}));
    EXPECT_EQ(document->IsModified(), 1);

    IUndoManager* undo = document->GetUndoManager();
    undo->Undo();
    EXPECT_EQ(DocumentTexts(document), before);
    EXPECT_EQ(undo->CanUndo(), 0) << "Replace all is one step";
    undo->Redo();
    EXPECT_EQ(DocumentTexts(document), after);
}

// The pages' analysers of the first Replace all hold edited paragraphs: the second one finds its
// hits in the pages as they are now and replaces them through those analysers.
TEST_F(SearchReplaceTest, ASecondReplaceAllFindsAndReplacesTheTextTheFirstWrote)
{
    const QStringList before = {"alpha a", "alpha b alpha", "c"};
    IDocument* document = Open(MakeTextPdf(ScratchDir("replace") + "/twice.pdf", before));
    CSearchReplaceDlg* dlg = ReplacePanel(document);
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->SearchEdit(), QStringLiteral("alpha"));
    QTest::keyClicks(dlg->ReplaceEdit(), QStringLiteral("omega"));
    Press(dlg->ReplaceAllButton());
    const QStringList first = {"omega a", "omega b omega", "c"};
    ASSERT_EQ(DocumentTexts(document), first);

    Type(dlg->SearchEdit(), QStringLiteral("omega"));
    Type(dlg->ReplaceEdit(), QStringLiteral("delta"));
    Press(dlg->ReplaceAllButton());
    EXPECT_EQ(StatusCounts(dlg), QList<int>({3, 3})) << dlg->Status()->text().toStdString();
    EXPECT_EQ(DocumentTexts(document), QStringList({"delta a", "delta b delta", "c"}));

    IUndoManager* undo = document->GetUndoManager();
    undo->Undo();
    EXPECT_EQ(DocumentTexts(document), first);
    undo->Undo();
    EXPECT_EQ(DocumentTexts(document), before);
}

// Replace all in a pdfTeX paper (justified, hyphenated, with fi/fl/ff/ffi ligatures in a font
// without ToUnicode) changes the replaced words and nothing else of the page's text.
TEST_F(SearchReplaceTest, ReplaceAllInATypesetPaperChangesOnlyTheReplacedWords)
{
    const QString path = QDir(ScratchDir("replace")).filePath("tex-paper.pdf");
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_TEST_DATA_DIR "/content/tex-paper.pdf"), path));
    IDocument* document = Open(path);
    // As a reader compares text: line-end hyphens joined, white space dropped.
    const auto compact = [document] {
        IPD_Page* engine = document->GetPage(0)->GetEnginePage();
        EngineRef<IPD_TextPage> text(engine ? engine->GetTextPage() : nullptr);
        const char* chars = text && text->Load() == 0 ? text->GetText(0, text->CountChars()) : nullptr;
        QString all = QString::fromUtf8(chars ? chars : "");
        all.replace(QStringLiteral("-\r\n"), QString());
        all.remove(QRegularExpression(QStringLiteral("\\s")));
        return all;
    };
    const QString original = compact();
    QString expected = original;
    ASSERT_EQ(expected.count(QStringLiteral("company")), 2) << expected.toStdString();
    expected.replace(QStringLiteral("company"), QStringLiteral("firm"));
    CSearchReplaceDlg* dlg = ReplacePanel(document);
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->SearchEdit(), QStringLiteral("company"));
    QTest::keyClicks(dlg->ReplaceEdit(), QStringLiteral("firm"));
    Press(dlg->ReplaceAllButton());
    EXPECT_EQ(StatusCounts(dlg), QList<int>({2, 2})) << dlg->Status()->text().toStdString();
    EXPECT_EQ(compact().toStdString(), expected.toStdString());

    // Both hits lie in the first paragraph, replaced in one run: one undo puts both back, one redo
    // replaces both again.
    IUndoManager* undo = document->GetUndoManager();
    undo->Undo();
    EXPECT_EQ(compact().toStdString(), original.toStdString());
    EXPECT_EQ(undo->CanUndo(), 0);
    undo->Redo();
    EXPECT_EQ(compact().toStdString(), expected.toStdString());
}

TEST_F(SearchReplaceTest, NextStopsAfterTheLastHitAndPreviousWalksBackToTheFirst)
{
    IDocument* document =
        Open(MakeTextPdf(ScratchDir("replace") + "/ends.pdf", {"alpha one alpha", "none here", "alpha two"}));
    CSearchReplaceDlg* dlg = ReplacePanel(document);
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->SearchEdit(), QStringLiteral("alpha"));
    auto at = [dlg] { return QPair<int, int>(dlg->PageIndex(), dlg->CurrentMatchIndex()); };
    QList<QPair<int, int>> forward;
    while (dlg->NextButton()->isEnabled() && forward.size() < 10) {
        Press(dlg->NextButton());
        if (dlg->NextButton()->isEnabled())
            forward.append(at());
    }
    EXPECT_EQ(forward, (QList<QPair<int, int>>{{0, 0}, {0, 10}, {2, 0}}));
    EXPECT_FALSE(dlg->HasHit()) << "Next stops after the last hit";

    // Previous starts again from the last page and walks back to the first hit.
    QList<QPair<int, int>> backward;
    while (dlg->PreviousButton()->isEnabled() && backward.size() < 10) {
        Press(dlg->PreviousButton());
        if (dlg->PreviousButton()->isEnabled())
            backward.append(at());
    }
    EXPECT_EQ(backward, (QList<QPair<int, int>>{{2, 0}, {0, 10}, {0, 0}}));
    // Before the first hit Previous stops; the first hit stays the current one.
    EXPECT_EQ(at(), qMakePair(0, 0));
    EXPECT_TRUE(dlg->NextButton()->isEnabled());
}

TEST_F(SearchReplaceTest, AnotherDocumentsPageChangeLeavesThisReplaceCursor)
{
    const QString folder = ScratchDir("replace");
    IDocument* first = Open(MakeTextPdf(folder + "/one.pdf", {"alpha one alpha", "b", "c"}));
    CSearchReplaceDlg* dlg = ReplacePanel(first);
    ASSERT_NE(dlg, nullptr);
    QTest::keyClicks(dlg->SearchEdit(), QStringLiteral("alpha"));
    Press(dlg->NextButton());
    ASSERT_EQ(dlg->CurrentMatchIndex(), 0);
    IDocument* second = Open(MakeTextPdf(folder + "/two.pdf", {"d", "e", "f", "g"}));
    PageView(second)->GoToPage(3, 1);
    Pump(20);
    EXPECT_EQ(dlg->PageIndex(), 0);
    EXPECT_EQ(dlg->CurrentMatchIndex(), 0);
}
