// Search and replace as the user does it in the main window: the navigation panel's search pane
// in its search-and-replace mode, a word found, one hit replaced, every hit replaced, the file
// saved and read back by the engine and by mutool, and the replacements undone. Real papers
// (tests/data/papers) show Replace all reaching their body text, and listing what it left.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#include <map>

#include "common/MainFrameTestSupport.h"
#include "common/PdfBuilder.h"
#include "common/QpdfTool.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavSearchingView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "navigation/SearchReplaceDlg.h"
#include "services/LangService.h"
#include "uikit/SkinButton.h"

using namespace mainframe_test;

namespace {

class SearchReplaceWindowTest : public CRunningProgram {
protected:
    COrvEdt_NavPanelView* Panel() const
    {
        CChildFrame* child = ActiveChild();
        COrvendPDFView* view = child ? child->GetDocView() : nullptr;
        COrvEdt_ShowView* show = view ? view->GetShowView() : nullptr;
        return show ? qobject_cast<COrvEdt_NavPanelView*>(show->GetNavPanel()) : nullptr;
    }
    // The panel's pane (a save makes the panes anew, so it is looked up each time).
    CSearchReplaceDlg* ReplacePanel() const
    {
        COrvEdt_NavPanelView* panel = Panel();
        auto* pane = panel ? qobject_cast<COrvEdt_NavSearchingView*>(panel->Pane(cmd::kNavSearch)) : nullptr;
        return pane ? pane->ReplacePanel() : nullptr;
    }
    void ClickOn(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // Panes are laid out and shown after the events of the click that asked for them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->isVisible() && widget->isEnabled(); }, 30000));
        Click(widget, widget->rect().center());
        ProcessEvents();
    }
    // F4 in the page view opens the panel when it is closed; the strip's search button shows the
    // search pane, its header's second mode the replace panel.
    CSearchReplaceDlg* OpenReplacePanel()
    {
        COrvEdt_NavPanelView* panel = Panel();
        if (!panel)
            return nullptr;
        // The panel's buttons are made after its first paint, which follows the page's.
        if (!QTest::qWaitFor(
                [&] { return panel->Button(cmd::kNavSearch) && panel->Button(cmd::kNavSearch)->isVisible(); }, 30000))
            return nullptr;
        if (!panel->IsExpanded()) {
            ClickOn(ActivePageView()->viewport());
            Keys(Qt::Key_F4);
        }
        if (!panel->IsExpanded())
            return nullptr;
        // The panel reopens the pane it last showed; a click on its own button would close it.
        if (!panel->Header(cmd::kNavSearch) || !panel->Header(cmd::kNavSearch)->isVisible())
            ClickOn(panel->Button(cmd::kNavSearch));
        if (!panel->Header(cmd::kNavSearch))
            return nullptr;
        if (!ReplacePanel() || !ReplacePanel()->isVisible())
            ClickOn(panel->Header(cmd::kNavSearch)->FindButton(cmd::kSearchReplace));
        CSearchReplaceDlg* dlg = ReplacePanel();
        return dlg && dlg->isVisible() ? dlg : nullptr;
    }
    // Every control the panel shows has the height its text needs and none lies over another:
    // the panel grew with what Replace all added.
    static void ExpectLaidOutWhole(QWidget* panel)
    {
        QList<QWidget*> shown;
        for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                shown.append(child);
        for (QWidget* child : shown) {
            const int needed =
                child->hasHeightForWidth() ? child->heightForWidth(child->width()) : child->minimumSizeHint().height();
            EXPECT_GE(child->height(), needed) << child->metaObject()->className();
            for (QWidget* other : shown)
                EXPECT_TRUE(child == other || !child->geometry().intersects(other->geometry()))
                    << child->metaObject()->className() << " over " << other->metaObject()->className();
        }
    }
    // Types both texts and clicks Replace all.
    void ReplaceAllWithClicks(CSearchReplaceDlg* dlg, const QString& search, const QString& replacement)
    {
        TypeInto(dlg->SearchEdit(), search);
        TypeInto(dlg->ReplaceEdit(), replacement);
        ClickOn(dlg->ReplaceAllButton());
    }
    void TypeInto(QLineEdit* edit, const QString& text)
    {
        ClickOn(edit);
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), text);
        ProcessEvents();
    }
    // The text of every page of the open document as its engine pages hold it.
    QStringList DocumentTexts() const
    {
        QStringList texts;
        COrvendPDFDoc* document = ActiveDocument();
        for (int i = 0; document && i < document->GetPageCount(); ++i) {
            IPage* page = document->GetPage(i);
            IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
            EngineRef<IPD_TextPage> text(engine ? engine->GetTextPage() : nullptr);
            texts.append(TextOf(text.get()));
        }
        return texts;
    }
    // The text of every page of a file, opened afresh through the engine.
    static QStringList FileTexts(const QString& path)
    {
        QStringList texts;
        EngineRef<IPD_Document> document(PDSDK_NewDocument());
        if (!document || document->Load(QFile::encodeName(path).constData(), 0) != 0)
            return texts;
        for (int i = 0; i < document->CountPages(); ++i) {
            EngineRef<IPD_Page> page(document->GetPage(i));
            EngineRef<IPD_TextPage> text(page ? page->GetTextPage() : nullptr);
            texts.append(TextOf(text.get()));
        }
        return texts;
    }
    static QString TextOf(IPD_TextPage* text)
    {
        if (!text || text->Load() != 0 || text->CountChars() == 0)
            return QString();
        return QString::fromUtf8(text->GetText(0, text->CountChars())).simplified();
    }
    static QString MutoolText(const QString& path)
    {
        QProcess mutool;
        mutool.start(QStringLiteral("mutool"),
                     {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                      QStringLiteral("-o"), QStringLiteral("-"), path});
        mutool.waitForFinished(60000);
        return QString::fromUtf8(mutool.readAllStandardOutput()).simplified();
    }
    static QByteArray Output(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(120000);
        return process.readAllStandardOutput();
    }
    // Page (from 1) of a file drawn in grey at 100 dpi by MuPDF's, Poppler's or Ghostscript's
    // own tool; null when the tool failed.
    static QImage Drawn(const QString& tool, const QString& path, int page)
    {
        const QString out = path + QStringLiteral(".%1.%2.pgm").arg(tool).arg(page);
        const QString number = QString::number(page);
        if (tool == QLatin1String("mutool"))
            Output(tool, {"draw", "-q", "-r", "100", "-c", "gray", "-o", out, path, number});
        else if (tool == QLatin1String("pdftoppm"))
            Output(tool, {"-r", "100", "-gray", "-f", number, "-l", number, "-singlefile", path,
                          out.chopped(4)});
        else
            Output(tool, {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pgmraw", "-r100",
                          "-dFirstPage=" + number, "-dLastPage=" + number, "-sOutputFile=" + out, path});
        return QImage(out).convertToFormat(QImage::Format_Grayscale8);
    }
    // Whether a pixel of after differs by more than a quarter of the grey scale from every pixel
    // of before next to its place: a glyph that a reader grid-fits a pixel aside is the same.
    static bool Changed(const QImage& before, const QImage& after, int x, int y)
    {
        const int value = after.constScanLine(y)[x];
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int bx = x + dx, by = y + dy;
                if (bx >= 0 && by >= 0 && bx < before.width() && by < before.height() &&
                    std::abs(int(before.constScanLine(by)[bx]) - value) <= 64)
                    return false;
            }
        }
        return true;
    }
    // Rows (from the top) with a pixel changed either way.
    static QList<int> ChangedRows(const QImage& before, const QImage& after)
    {
        QList<int> rows;
        for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
            for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
                if (Changed(before, after, x, y) || Changed(after, before, x, y)) {
                    rows.append(y);
                    break;
                }
            }
        }
        return rows;
    }
    // Where each hit of a word in a file may change the page, by page index: from the top of its
    // line down to the bottom of the paragraphs holding it (a replacement lays the rest of its
    // paragraph out anew), as the engine reads the file.
    static std::map<int, QList<FloatRect>> HitBands(const QString& path, const QString& word, float* pageHeight)
    {
        std::map<int, QList<FloatRect>> bands;
        EngineRef<IPD_Document> document(PDSDK_NewDocument());
        if (!document || document->Load(QFile::encodeName(path).constData(), 0) != 0)
            return bands;
        for (int i = 0; i < document->CountPages(); ++i) {
            EngineRef<IPD_Page> page(document->GetPage(i));
            EngineRef<IPD_LogicalStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
            if (!page || !analyser || analyser->Analyse(page.get()) != 0)
                continue;
            EngineRef<IPD_TextPage> text(analyser->GetTextPage());
            if (!text || text->Load() != 0 || text->FindStart(word.toUtf8().constData(), 0, 0) != 1)
                continue;
            *pageHeight = page->GetHeight();
            while (text->FindNext() > 0) {
                FloatRect band;
                if (text->GetMatchRect(0, &band) != 0)
                    continue;
                const PointF start{band.left, band.top - band.Height() / 2};
                for (int k = 0; k < analyser->CountParagraphs(); ++k) {
                    float quad[8] = {};
                    analyser->GetParagraph(k)->GetQuad(quad);
                    const float bottom = std::min({quad[1], quad[3], quad[5], quad[7]});
                    const float top = std::max({quad[1], quad[3], quad[5], quad[7]});
                    const float left = std::min({quad[0], quad[2], quad[4], quad[6]});
                    const float right = std::max({quad[0], quad[2], quad[4], quad[6]});
                    if (start.x >= left && start.x <= right && start.y >= bottom && start.y <= top)
                        band.bottom = std::min(band.bottom, bottom);
                }
                bands[i].append(band);
            }
        }
        return bands;
    }
    // Replace all of search by replacement in a copy of source through the pane: every one of its
    // hits is replaced, none is listed as left, and the saved file reads so in Poppler and draws
    // so in MuPDF, Poppler and Ghostscript, each reader's drawing changing only on the hits'
    // paragraphs (from the hit's line down).
    void ExpectEveryHitReplaced(const QString& source, const QString& search, const QString& replacement, int count)
    {
        const QString name = QFileInfo(source).completeBaseName();
        const QString original = ScratchPath(name + QStringLiteral("-original.pdf"));
        const QString path = ScratchPath(name + QStringLiteral("-replaced.pdf"));
        for (const QString& copy : {original, path}) {
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(source, copy));
        }
        float pageHeight = 0;
        const std::map<int, QList<FloatRect>> hits = HitBands(original, search, &pageHeight);
        ASSERT_FALSE(hits.empty());
        OpenWithKeys(path);
        CSearchReplaceDlg* dlg = OpenReplacePanel();
        ASSERT_NE(dlg, nullptr);

        const int before = FileTexts(original).join(QLatin1Char(' ')).count(replacement);
        ReplaceAllWithClicks(dlg, search, replacement);
        EXPECT_EQ(dlg->ReplacementCount(), count) << dlg->Status()->text().toStdString();
        EXPECT_EQ(dlg->LeftHits()->count(), 0);
        EXPECT_FALSE(dlg->LeftHits()->isVisible());
        const QString texts = DocumentTexts().join(QLatin1Char(' '));
        EXPECT_EQ(texts.count(replacement), before + count);
        EXPECT_EQ(texts.count(search, Qt::CaseInsensitive), 0);

        ClickOn(ActivePageView()->viewport());
        Keys(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ActiveDocument()->IsModified(), 0);
        const QString popplerBefore =
            QString::fromUtf8(Output(QStringLiteral("pdftotext"), {original, QStringLiteral("-")}));
        const QString poppler = QString::fromUtf8(Output(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
        EXPECT_EQ(poppler.count(replacement), popplerBefore.count(replacement) + count);
        EXPECT_EQ(poppler.count(search, Qt::CaseInsensitive), 0);
        for (const auto& [index, bands] : hits) {
            for (const QString& tool : {QStringLiteral("mutool"), QStringLiteral("pdftoppm"), QStringLiteral("gs")}) {
                const QImage drawnBefore = Drawn(tool, original, index + 1);
                const QImage drawnAfter = Drawn(tool, path, index + 1);
                ASSERT_FALSE(drawnBefore.isNull()) << tool.toStdString();
                ASSERT_EQ(drawnBefore.size(), drawnAfter.size()) << tool.toStdString();
                const QList<int> rows = ChangedRows(drawnBefore, drawnAfter);
                EXPECT_FALSE(rows.isEmpty()) << tool.toStdString() << " page " << index + 1;
                const float scale = float(drawnBefore.height()) / pageHeight;
                for (int row : rows) {
                    const bool inAHitsParagraph = std::any_of(bands.begin(), bands.end(), [&](const FloatRect& band) {
                        return row >= (pageHeight - band.top) * scale - 3 &&
                            row <= (pageHeight - band.bottom) * scale + 3;
                    });
                    EXPECT_TRUE(inAHitsParagraph) << tool.toStdString() << " page " << index + 1 << " row " << row;
                }
            }
        }
    }
};

TEST_F(SearchReplaceWindowTest, FindReplaceOneReplaceAllSaveAndUndo)
{
    const QString path = ScratchPath(QStringLiteral("replace.pdf"));
    const QStringList original = {"The quick fox met another fox.", "A fox again."};
    ASSERT_TRUE(WriteTextPdf(path, {{original[0]}, {original[1]}}));
    OpenWithKeys(path);
    COrvendPDFDoc* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(DocumentTexts(), original);
    CSearchReplaceDlg* dlg = OpenReplacePanel();
    ASSERT_NE(dlg, nullptr);

    // Find the word, then replace that one hit.
    TypeInto(dlg->SearchEdit(), QStringLiteral("fox"));
    ClickOn(dlg->NextButton());
    EXPECT_EQ(dlg->PageIndex(), 0);
    EXPECT_EQ(dlg->CurrentMatchIndex(), 10);
    TypeInto(dlg->ReplaceEdit(), QStringLiteral("wolf"));
    ClickOn(dlg->ReplaceButton());
    const QStringList one = {"The quick wolf met another fox.", "A fox again."};
    EXPECT_EQ(DocumentTexts(), one);
    EXPECT_EQ(document->IsModified(), 1);

    // Ctrl+Z from the page view takes the one replacement back; Ctrl+Y does it again.
    ClickOn(ActivePageView()->viewport());
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DocumentTexts(), original);
    Keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DocumentTexts(), one);

    // Replace all takes the rest.
    ClickOn(dlg->ReplaceAllButton());
    const QStringList all = {"The quick wolf met another wolf.", "A wolf again."};
    EXPECT_EQ(DocumentTexts(), all);
    EXPECT_FALSE(dlg->Status()->text().isEmpty());

    // Saved with Ctrl+S: the engine and mutool read the new text from the file.
    ClickOn(ActivePageView()->viewport());
    Keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(document->IsModified(), 0);
    EXPECT_EQ(FileTexts(path), all);
    const QString extracted = MutoolText(path);
    EXPECT_TRUE(extracted.contains(QStringLiteral("The quick wolf met another wolf."))) << extracted.toStdString();
    EXPECT_TRUE(extracted.contains(QStringLiteral("A wolf again."))) << extracted.toStdString();
    EXPECT_FALSE(extracted.contains(QStringLiteral("fox"))) << extracted.toStdString();

    // One Ctrl+Z takes the whole Replace all back, the next one the single replacement.
    ClickOn(ActivePageView()->viewport());
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DocumentTexts(), one);
    Keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DocumentTexts(), original);
    EXPECT_EQ(document->GetUndoManager()->CanUndo(), 0);
}

// A page turned with Rotate right keeps its text upright in the page: Replace all reaches its
// hits as those of the other pages (it left them as on a page that cannot be rewritten).
TEST_F(SearchReplaceWindowTest, ReplaceAllReachesTheHitsOfATurnedPage)
{
    const QString path = ScratchPath(QStringLiteral("turned.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{"A fox on page one."}, {"A fox on page two, another fox."}}));
    OpenWithKeys(path);
    ASSERT_NE(ActiveDocument(), nullptr);
    ActivePageView()->GoToPage(1, 0);
    ProcessEvents();
    CSearchReplaceDlg* dlg = OpenReplacePanel();
    ASSERT_NE(dlg, nullptr);
    ClickTab(cmd::kTabPages);
    ClickToolPane(cmd::kRotatePagesRight);
    ASSERT_EQ(ActiveDocument()->GetPage(1)->GetEnginePage()->GetRotation(), 1);
    ClickTab(cmd::kTabEdit);
    dlg = OpenReplacePanel();
    ASSERT_NE(dlg, nullptr);
    ReplaceAllWithClicks(dlg, QStringLiteral("fox"), QStringLiteral("wolf"));
    EXPECT_EQ(dlg->ReplacementCount(), 3) << dlg->Status()->text().toStdString();
    EXPECT_EQ(dlg->LeftHits()->count(), 0);
    EXPECT_EQ(DocumentTexts(), (QStringList{"A wolf on page one.", "A wolf on page two, another wolf."}));
}

// A page whose file turns it a quarter (/Rotate 90) with its text set to read upright as it is
// shown: Replace all reaches those hits as well (it left them as rotated text).
TEST_F(SearchReplaceWindowTest, ReplaceAllReachesTextThatReadsUprightOnATurnedPage)
{
    const std::string content = "BT /F1 12 Tf 0 1 -1 0 300 100 Tm (A fox met another fox.) Tj ET";
    const std::string pdf = orvend::test::BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Resources << /Font << /F1 5 0 R >> >> "
         "/Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"});
    const QString path = ScratchPath(QStringLiteral("turned90.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(pdf.data(), qint64(pdf.size())), qint64(pdf.size()));
    file.close();
    OpenWithKeys(path);
    CSearchReplaceDlg* dlg = OpenReplacePanel();
    ASSERT_NE(dlg, nullptr);
    ReplaceAllWithClicks(dlg, QStringLiteral("fox"), QStringLiteral("wolf"));
    EXPECT_EQ(dlg->ReplacementCount(), 2) << dlg->Status()->text().toStdString();
    EXPECT_EQ(dlg->LeftHits()->count(), 0);
    ClickOn(ActivePageView()->viewport());
    Keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ActiveDocument()->IsModified(), 0);
    const QString poppler = QString::fromUtf8(Output(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
    EXPECT_EQ(poppler.simplified(), QStringLiteral("A wolf met another wolf.")) << poppler.toStdString();
    EXPECT_NE(orvend::test::QpdfOutput({"--check", QFile::encodeName(path).toStdString()}).find("No syntax"),
              std::string::npos);
}

// A review paper whose pages htmldoc placed as form XObjects: its body text is form text, which
// Replace all left untouched as text that cannot be edited; two of its hits stand in table cells
// over a line of leader characters, whose paragraph the geometry found first. Every hit is
// replaced now ("that" is narrower than "which", so no line grows).
TEST_F(SearchReplaceWindowTest, ReplaceAllReachesEveryHitOfAReportWhosePagesAreForms)
{
    ExpectEveryHitReplaced(QStringLiteral(ORVEND_TEST_DATA_DIR "/papers/TAMReview.pdf"), QStringLiteral("which"),
                           QStringLiteral("that"), 3);
}

// Two pages of a pdfTeX paper: two of their seven hits stand on justified lines that TeX set
// tight, in paragraphs whose last line is full too, so "whose" (wider than "which") pushed a
// word down through the paragraph into the text below and the hit was left. The line closes its
// spaces up a little now, as TeX had, and keeps its words.
TEST_F(SearchReplaceWindowTest, ReplaceAllFitsAWiderWordIntoATightJustifiedLine)
{
    ExpectEveryHitReplaced(QStringLiteral(ORVEND_TEST_DATA_DIR "/papers/tracemonkey-p8-p11.pdf"),
                           QStringLiteral("which"), QStringLiteral("whose"), 7);
}

// In the review paper's table, two hits stand in one-line cells whose next lines lie right
// below: "whose", wider than "which", would wrap them over that text. Replace all lists both with
// their page, their words and that reason; a click on one shows it in the page view.
TEST_F(SearchReplaceWindowTest, ReplaceAllListsTheHitsItLeftAndAClickGoesToOne)
{
    const QString path = ScratchPath(QStringLiteral("report-left.pdf"));
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_TEST_DATA_DIR "/papers/TAMReview.pdf"), path));
    float pageHeight = 0;
    const std::map<int, QList<FloatRect>> hits = HitBands(path, QStringLiteral("which"), &pageHeight);
    ASSERT_EQ(hits.count(5), 1u);
    OpenWithKeys(path);
    CSearchReplaceDlg* dlg = OpenReplacePanel();
    ASSERT_NE(dlg, nullptr);

    ReplaceAllWithClicks(dlg, QStringLiteral("which"), QStringLiteral("whose"));
    EXPECT_EQ(dlg->ReplacementCount(), 1);
    QListWidget* left = dlg->LeftHits();
    ASSERT_TRUE(left->isVisible());
    ASSERT_EQ(left->count(), 2);
    ProcessEvents();
    ExpectLaidOutWhole(dlg);
    const QStringList around = LangText(67131).arg(6).arg(QStringLiteral("?"), LangText(67132)).split(QLatin1Char('?'));
    for (int i = 0; i < 2; ++i) {
        const QString text = left->item(i)->text();
        EXPECT_TRUE(text.startsWith(around[0]) && text.endsWith(around[1])) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("which"))) << text.toStdString();
    }

    // The view shows page 1; a click on the second entry brings its hit on page 6 into view and
    // marks it there.
    COrvEdt_PDFView* view = ActivePageView();
    ClickOn(view->viewport());
    Keys(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(view->GetCurrentPageIndex(), 0);
    left->scrollToItem(left->item(1));
    QTest::mouseClick(left->viewport(), Qt::LeftButton, Qt::NoModifier,
                      left->visualItemRect(left->item(1)).center());
    ProcessEvents();
    EXPECT_EQ(view->GetCurrentPageIndex(), 5);
    auto* page = static_cast<CViewPage*>(view->GetPage(5));
    ASSERT_NE(page, nullptr);
    FloatRect marked;
    page->GetHighlightRect(&marked);
    EXPECT_GT(marked.Width(), 0);
    const bool oneOfItsHits = std::any_of(hits.at(5).begin(), hits.at(5).end(), [&](const FloatRect& hit) {
        return std::abs(hit.left - marked.left) < 0.5f && std::abs(hit.top - marked.top) < 0.5f;
    });
    EXPECT_TRUE(oneOfItsHits);
    QRect shown;
    page->PageToDeviceRect(marked, &shown);
    EXPECT_TRUE(view->viewport()->rect().contains(shown)) << shown.x() << "," << shown.y();
    // The next step starts on that page.
    EXPECT_EQ(dlg->PageIndex(), 5);
}

}  // namespace
