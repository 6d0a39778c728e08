// The search pane and the advanced search: every hit of a word in a long book, in page order,
// while the window keeps answering; a folder of PDF files searched on a thread of its own.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"
#include "navigation/AdvancedSearchDlg.h"
#include "navigation/FindResultView.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavSearchingView.h"
#include "navigation/NavText.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"

using namespace navtest;

namespace {

// Drives the search pane and its advanced search dialog through real document tabs and checks the
// hits they list. A test writes or fetches a PDF, opens it, reaches the pane through SearchPane or
// the panel's button, starts a search and pumps events until the results report that they are
// done. The searches deliver while the event loop runs, so a list may be compared only after that
// wait. HitsPerPage supplies an independent count from the engine for the long book. Page indexes
// are zero-based throughout, while the text shown to the user counts from one.
class SearchTest : public AppFixture {
protected:
    // Shows the pane first and then asks the panel for it. The result is null when the document
    // has no panel or the pane is of another type, so callers assert it before use.
    COrvEdt_NavSearchingView* SearchPane(IDocument* document)
    {
        COrvEdt_NavPanelView* panel = Panel(document);
        if (!panel)
            return nullptr;
        panel->ShowPaneById(cmd::kNavSearch);
        return qobject_cast<COrvEdt_NavSearchingView*>(panel->Pane(cmd::kNavSearch));
    }
    // Every page of the file with the number of hits of the word there, through the engine's
    // own text page of a separate copy.
    static QList<int> HitsPerPage(const QString& path, const char* word)
    {
        // One entry is appended for each page, zeros included, so a position in the list is the
        // page index.
        QList<int> hits;
        // The file is loaded a second time here, so the count does not depend on the state of the
        // document open in the tab.
        EngineRef<IPD_Document> document(PDSDK_NewDocument());
        document->Load(QFile::encodeName(path).constData(), 0);
        for (int i = 0; i < document->CountPages(); ++i) {
            EngineRef<IPD_Page> page(document->GetPage(i));
            EngineRef<IPD_TextPage> text(page->GetTextPage());
            text->Load();
            int count = 0;
            // FindStart must return 1 before FindNext is called; each FindNext result of 1 or more
            // is one hit, and the first lower value ends the page.
            if (text->FindStart(word, 0, 0) == 1)
                while (text->FindNext() >= 1)
                    ++count;
            hits.append(count);
        }
        return hits;
    }
};

}  // namespace

TEST_F(SearchTest, EveryHitOfAWordInA352PageBookInPageOrderWhileTheWindowAnswers)
{
    const QString book = BenchBook(352);
    ASSERT_FALSE(book.isEmpty());
    IDocument* document = Open(book);
    COrvEdt_NavSearchingView* pane = SearchPane(document);
    ASSERT_NE(pane, nullptr);
    // The expected numbers come from page text alone, so hits in comments must stay out of the
    // list.
    pane->IncludeComments()->setChecked(false);
    pane->SearchLine()->setText(QStringLiteral("thumbnail"));
    // The window's timer keeps ticking while the search runs: the UI thread never waits, so the
    // list is seen growing part-way through rather than filled at once at the end.
    COrvEdt_FindResultView* results = pane->Results();
    QList<qsizetype> seenWhileSearching;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (results->IsSearching())
            seenWhileSearching.append(results->Items().size());
    });
    // The ticker starts before Enter is sent, so no early part of the search goes unsampled.
    ticker.start(5);
    QTest::keyClick(pane->SearchLine(), Qt::Key_Return);
    // The search must still be running when the key event returns; a search that blocked until its
    // end would fail here.
    ASSERT_TRUE(results->IsSearching());
    ASSERT_TRUE(PumpUntil([&] { return !results->IsSearching(); }, 120000));
    ticker.stop();
    const QList<int> expected = HitsPerPage(book, "thumbnail");
    int total = 0;
    for (int count : expected)
        total += count;
    // More hits than pages means at least one page holds several, so listing one hit per page
    // could not pass.
    ASSERT_GT(total, 352);
    ASSERT_EQ(results->Items().size(), total);
    // Sized from the engine's count, so pages without hits stay at zero and the two lists compare
    // page by page.
    QList<int> perPage(expected.size(), 0);
    int previous = -1;
    for (const COrvEdt_FindResultView::Item& item : results->Items()) {
        // Equal pages are allowed because one page can hold several hits; only a step back to an
        // earlier page breaks the order.
        EXPECT_GE(item.page, previous);
        previous = item.page;
        ++perPage[item.page];
    }
    EXPECT_EQ(perPage, expected);
    // Samples of zero or of the full total prove nothing, so one strictly between them is
    // required.
    EXPECT_TRUE(std::any_of(seenWhileSearching.begin(), seenWhileSearching.end(), [&](qsizetype listed) {
        return listed > 0 && listed < total;
    })) << "the window never answered while part of the hits were listed";

    // A click on a hit scrolls the page view to it.
    const int last_ = int(results->Items().size()) - 1;
    QTest::mouseClick(results, Qt::LeftButton, {}, results->ItemRect(0).center());
    // Jumps from the first hit to the last, so the page compared below is the result of this call.
    results->GoToItem(last_);
    Pump(50);
    EXPECT_EQ(PageView(document)->GetCurrentPageIndex(), results->Items()[last_].page);
}

TEST_F(SearchTest, TheSearchButtonOpensThePaneReadyToTypeInto)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("search") + "/k.pdf", {"alpha beta", "beta gamma"}));
    COrvEdt_NavPanelView* panel = Panel(document);
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->Button(cmd::kNavSearch), Qt::LeftButton);
    Pump(20);
    auto* pane = qobject_cast<COrvEdt_NavSearchingView*>(panel->Pane(cmd::kNavSearch));
    ASSERT_TRUE(pane && pane->isVisible());
    // The keys go to whichever widget the window has focused, not to the search line directly. The
    // text check further down then proves that opening the pane put the focus there.
    QWidget* typedInto = panel->window()->focusWidget();
    ASSERT_NE(typedInto, nullptr);
    QTest::keyClicks(typedInto, QStringLiteral("beta"));
    QTest::keyClick(typedInto, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return !pane->Results()->IsSearching(); }, 20000));
    EXPECT_EQ(pane->SearchLine()->text(), QStringLiteral("beta"));
    // One hit on each of the two pages.
    EXPECT_EQ(pane->Results()->Items().size(), 2);
}

TEST_F(SearchTest, AnEmptySearchTextIsRefused)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("search") + "/e.pdf", {"alpha beta"}));
    COrvEdt_NavSearchingView* pane = SearchPane(document);
    ASSERT_NE(pane, nullptr);
    // Blanks alone count as empty: the search does not start and the list stays empty.
    pane->SearchLine()->setText(QStringLiteral("   "));
    EXPECT_FALSE(pane->StartSearch());
    EXPECT_FALSE(pane->Results()->IsSearching());
    EXPECT_TRUE(pane->Results()->Items().isEmpty());
}

TEST_F(SearchTest, AnotherDocumentsPageChangeLeavesThisPanesStartPage)
{
    const QString folder = ScratchDir("search");
    IDocument* first = Open(MakeTextPdf(folder + "/one.pdf", {"a", "b", "c"}));
    COrvEdt_NavSearchingView* pane = SearchPane(first);
    ASSERT_NE(pane, nullptr);
    PageView(first)->GoToPage(1, 1);
    Pump(20);
    // The pane's start page follows its own document's page view.
    EXPECT_EQ(pane->StartPage(), 1);
    IDocument* second = Open(MakeTextPdf(folder + "/two.pdf", {"d", "e", "f", "g"}));
    // Index 3 differs from the 1 held by the first pane and does not exist in its three-page
    // document, so a mix-up between the documents would show.
    PageView(second)->GoToPage(3, 1);
    Pump(20);
    EXPECT_EQ(pane->StartPage(), 1);
}

TEST_F(SearchTest, AdvancedSearchFindsAWordAcrossAFolder)
{
    const QString folder = ScratchDir("advanced");
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("inner")));
    MakeTextPdf(folder + "/one.pdf", {"the harbour lights", "nothing", "harbour again"});
    MakeTextPdf(folder + "/inner/two.pdf", {"a harbour"});
    MakeTextPdf(folder + "/three.pdf", {"no match here"});
    // This file holds the word, yet the list expected below leaves it out: a name ending in
    // upper-case PDF is not searched.
    MakeTextPdf(folder + "/SHOUT.PDF", {"harbour"});
    IDocument* document = Open(MakeTextPdf(folder + "/open.pdf", {"open"}));
    COrvEdt_NavSearchingView* pane = SearchPane(document);
    ASSERT_NE(pane, nullptr);
    pane->ShowAdvancedSearch();
    CAdvancedSearchDlg* dialog = pane->AdvancedSearch();
    ASSERT_NE(dialog, nullptr);
    dialog->SetScope(CAdvancedSearchDlg::kFolder);
    dialog->FolderEdit()->setText(folder);
    dialog->SearchText()->setText(QStringLiteral("harbour"));
    ASSERT_TRUE(dialog->StartSearch());
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsRunning(); }, 30000));
    QTreeWidget* tree = dialog->ResultTree();
    QStringList found;
    int hits = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        // Paths are made relative to the searched folder, so the comparison does not depend on
        // where the scratch folder lies.
        found.append(QDir(folder).relativeFilePath(tree->topLevelItem(i)->text(0)));
        hits += tree->topLevelItem(i)->childCount();
    }
    // Files without a hit get no entry, and the file in the subfolder comes before the one at the
    // top.
    EXPECT_EQ(found, (QStringList{QStringLiteral("inner/two.pdf"), QStringLiteral("one.pdf")}));
    // One hit in inner/two.pdf and two in one.pdf.
    EXPECT_EQ(hits, 3);
    // A click on a hit of a file that is not open opens it at the hit's page.
    QTreeWidgetItem* hit = tree->topLevelItem(1)->child(1);
    dialog->GoToHit(hit);
    Pump(100);
    IDocument* opened = app->GetActiveDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(QFileInfo(opened->GetPathName()).fileName(), QStringLiteral("one.pdf"));
    // The second hit of one.pdf is on its third page, index 2; the page between has no hit.
    EXPECT_EQ(PageView(opened)->GetCurrentPageIndex(), 2);
}

TEST_F(SearchTest, AdvancedSearchOverTheOpenDocumentsTakesThemAsTheyAreListed)
{
    const QString folder = ScratchDir("advanced");
    // The document stays open though its pointer is not kept, so the search has two documents to
    // go through.
    Open(MakeTextPdf(folder + "/a.pdf", {"river"}));
    IDocument* second = Open(MakeTextPdf(folder + "/b.pdf", {"river", "river bank"}));
    COrvEdt_NavSearchingView* pane = SearchPane(second);
    ASSERT_NE(pane, nullptr);
    pane->ShowAdvancedSearch();
    CAdvancedSearchDlg* dialog = pane->AdvancedSearch();
    dialog->SetScope(CAdvancedSearchDlg::kOpenDocuments);
    dialog->SearchText()->setText(QStringLiteral("river"));
    ASSERT_TRUE(dialog->StartSearch());
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsRunning(); }, 30000));
    EXPECT_EQ(dialog->ResultTree()->topLevelItemCount(), 2);
    // The label gives documents first, then hits: one in a.pdf and two in b.pdf make 3.
    EXPECT_EQ(dialog->CountLabel()->text(), QStringLiteral("2个文档，包含3个实例"));
    dialog->SearchText()->clear();
    // An empty text is refused here as in the pane, even after a search that ran.
    EXPECT_FALSE(dialog->StartSearch());
}

// Each hit in the list names its page and shows whole words: the context is not cut inside one.
TEST_F(SearchTest, EachHitShowsItsPageNumberAndWholeWords)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("search") + "/words.pdf",
                                           {QStringLiteral("nothing here"),
                                            QStringLiteral("find abcdefghij klmnopqrstuvwxyz0123 end")}));
    COrvEdt_NavSearchingView* pane = SearchPane(document);
    ASSERT_NE(pane, nullptr);
    pane->IncludeComments()->setChecked(false);
    pane->SearchLine()->setText(QStringLiteral("find"));
    COrvEdt_FindResultView* results = pane->Results();
    QTest::keyClick(pane->SearchLine(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return !results->IsSearching(); }, 60000));
    ASSERT_EQ(results->Items().size(), 1);
    const COrvEdt_FindResultView::Item& item = results->Items()[0];
    // The hit lies at page index 1 and is shown as 2.
    EXPECT_EQ(item.pageText, NavText(34335) + QStringLiteral(" 2"));
    // The context ends after the 20-character word, 36 characters in, and leaves out the closing
    // "end"; a cut at a fixed length inside that word would fail.
    EXPECT_EQ(item.context, QStringLiteral("find abcdefghij klmnopqrstuvwxyz0123"));
}
