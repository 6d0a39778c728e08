// Search and replace as the user does it in the main window: the navigation panel's search pane
// in its search-and-replace mode, a word found, one hit replaced, every hit replaced, the file
// saved and read back by the engine and by mutool, and the replacements undone.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "MainFrameTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavSearchingView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "navigation/SearchReplaceDlg.h"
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
        ASSERT_TRUE(widget->isVisible());
        ASSERT_TRUE(widget->isEnabled());
        Click(widget, widget->rect().center());
        ProcessEvents();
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

    // F4 in the page view opens the panel when it is closed; the strip's search button shows the
    // search pane, its header's second mode the replace panel.
    COrvEdt_NavPanelView* panel = Panel();
    ASSERT_NE(panel, nullptr);
    if (!panel->IsExpanded()) {
        ClickOn(ActivePageView()->viewport());
        Keys(Qt::Key_F4);
    }
    ASSERT_TRUE(panel->IsExpanded());
    ClickOn(panel->Button(cmd::kNavSearch));
    ASSERT_NE(panel->Header(cmd::kNavSearch), nullptr);
    ClickOn(panel->Header(cmd::kNavSearch)->FindButton(cmd::kSearchReplace));
    CSearchReplaceDlg* dlg = ReplacePanel();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->isVisible());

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

}  // namespace
