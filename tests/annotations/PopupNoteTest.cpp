// The popup note through the page view and the main window with real pointer and key events:
// opened by a double click, typed into, moved, resized, recoloured and closed; its text kept when
// the note closes, when the program closes with the note open, and in the saved file. A note
// whose annotation leaves the page closes; the document is marked modified only by a changed
// text; the title speaks the language in use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTest>

#include "AnnotTestSupport.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/panes/AnnotPanes.h"
#include "annotations/panes/PopupFrame.h"
#include "annotations/panes/PopupNoteEdit.h"
#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/prompts/OrvEdt_SavePromptDlg.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewNotes.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "uikit/UiButton.h"

using namespace annot_test;

namespace {

QString MakeFixture(const QString& name)
{
    const QString path = ScratchPath(name);
    QFile::remove(path);
    EXPECT_TRUE(WriteTextPdf(path, {{{72, 700, QStringLiteral("A page with a note")}}}));
    return path;
}

// The sticky notes of page 1.
std::vector<IPD_Annot*> NotesOf(CAnnotTab& tab)
{
    std::vector<IPD_Annot*> notes;
    for (int i = 0; i < tab.AnnotCount(0); ++i)
        if (tab.Annot(0, i)->GetSubtype() == PD_ANNOT_TEXT)
            notes.push_back(tab.Annot(0, i));
    return notes;
}

// Makes a sticky note with the note tool at (300, 500) in page space; the tool opens its note.
IPD_Annot* MakeNote(CAnnotTab& tab)
{
    tab.View()->ExecuteCommand(cmd::kToolNote);
    Click(tab.View(), tab.At(0, 300, 500));
    Settle(tab.View());
    tab.View()->ExecuteCommand(cmd::kPageBarHand);
    const auto notes = NotesOf(tab);
    return notes.size() == 1 ? notes.front() : nullptr;
}

CPopupFrame* NoteWindow(CAnnotTab& tab, IPD_Annot* annot)
{
    return Panes()->FindNote(tab.Page(0), annot);
}

QPoint AnnotHelpersCenter(CAnnotTab& tab, IPD_Annot* annot)
{
    return AnnotHelpers::DeviceRectOf(tab.Page(0), annot).center();
}

QString ContentsOf(IPD_Annot* annot)
{
    return QString::fromUtf8(annot->GetContents());
}

void CloseByItsButton(CPopupFrame* note)
{
    ClickOn(note, note->CloseButtonRect().center());
    QApplication::processEvents();
}

TEST(PopupNoteTest, OpenedByDoubleClickTypedMovedResizedRecolouredClosedSavedAndReopened)
{
    const QString path = MakeFixture(QStringLiteral("popup-note-life.pdf"));
    QString kept;
    {
        CAnnotTab tab(path);
        ASSERT_TRUE(tab.IsOpen());
        COrvEdt_PDFView* view = tab.View();
        IPD_Annot* annot = MakeNote(tab);
        ASSERT_NE(annot, nullptr);
        CPopupFrame* note = NoteWindow(tab, annot);
        ASSERT_NE(note, nullptr) << "the note tool opens the new note";
        CloseByItsButton(note);
        EXPECT_FALSE(note->isVisible());

        // Opened by a double click on the annotation.
        DoubleClick(view, AnnotHelpersCenter(tab, annot));
        Settle(view);
        note = NoteWindow(tab, annot);
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(note->isVisible()) << "a double click opens the note";
        EXPECT_EQ(note->parentWidget(), view->viewport());

        // Typed into.
        QTest::keyClicks(note->Edit(), QStringLiteral("Buy milk"));
        EXPECT_EQ(note->Edit()->toPlainText(), QStringLiteral("Buy milk"));

        // Moved by its title area; it follows the new page point afterwards.
        const QRect before = note->geometry();
        DragOn(note, QPoint(60, 12), QPoint(60 - 50, 12 + 40));
        EXPECT_EQ(note->geometry().topLeft(), before.topLeft() + QPoint(-50, 40)) << "moved by the title";
        EXPECT_EQ(note->size(), before.size());
        const QPoint movedTo = note->pos();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 30);
        Settle(view);
        EXPECT_EQ(note->pos().y(), movedTo.y() - 30) << "it follows its page point when the view scrolls";
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 30);
        Settle(view);

        // Resized by its lower-right grip; a resize below the least size is refused.
        const QSize sized = note->size();
        DragOn(note, QPoint(sized.width() - 3, sized.height() - 3), QPoint(sized.width() + 37, sized.height() + 27));
        EXPECT_EQ(note->size(), sized + QSize(40, 30)) << "resized by the grip";
        const QSize grown = note->size();
        DragOn(note, QPoint(grown.width() - 3, grown.height() - 3), QPoint(20, 20));
        EXPECT_EQ(note->size(), grown) << "no smaller than the least size";

        // Recoloured by a swatch: the annotation's colour, undone by the document's undo.
        int colourBefore = 0;
        annot->GetColor(&colourBefore);
        CUiButton* swatch = note->Swatch(1);
        ASSERT_NE(swatch, nullptr);
        ClickOn(note, swatch->GetRect().center());
        int colour = 0;
        ASSERT_TRUE(annot->GetColor(&colour));
        EXPECT_EQ(ColorRef(colour), CPopupFrame::kSwatchColours[1]);
        EXPECT_EQ(note->NoteColour(), CPopupFrame::kSwatchColours[1]);
        EXPECT_TRUE(swatch->IsChecked());
        tab.Document()->GetUndoManager()->Undo();
        Settle(view);
        annot->GetColor(&colour);
        EXPECT_EQ(colour, colourBefore) << "undo restores the colour";
        EXPECT_EQ(note->NoteColour(), ColorRef(colourBefore)) << "and the note shows it";
        tab.Document()->GetUndoManager()->Redo();
        Settle(view);
        EXPECT_EQ(note->NoteColour(), CPopupFrame::kSwatchColours[1]) << "redo too";

        // Closed by its button: the text is the annotation's.
        CloseByItsButton(note);
        EXPECT_FALSE(note->isVisible());
        EXPECT_EQ(ContentsOf(annot), QStringLiteral("Buy milk")) << "closing the note keeps its text";
        EXPECT_TRUE(tab.Document()->IsModified());
        ASSERT_TRUE(tab.Document()->Save());
        kept = ContentsOf(annot);
    }
    CAnnotTab again(path);
    const auto notes = NotesOf(again);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(ContentsOf(notes.front()), QStringLiteral("Buy milk"));
    EXPECT_EQ(kept, QStringLiteral("Buy milk"));
}

TEST(PopupNoteTest, ClosingTheProgramWithTheNoteOpenKeepsItsText)
{
    const QString path = MakeFixture(QStringLiteral("popup-note-exit.pdf"));
    {
        CAnnotTab tab(path);
        ASSERT_TRUE(tab.IsOpen());
        IPD_Annot* annot = MakeNote(tab);
        ASSERT_NE(annot, nullptr);
        CPopupFrame* note = NoteWindow(tab, annot);
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(note->isVisible());
        // Saved with the note open: the text typed next is the only change.
        ASSERT_TRUE(tab.Document()->Save());
        ASSERT_FALSE(tab.Document()->IsModified());
        QTest::keyClicks(note->Edit(), QStringLiteral("Typed before leaving"));
        // The box still has the text only: nothing took the focus from it.
        EXPECT_EQ(ContentsOf(annot), QString());
        ASSERT_TRUE(tab.CloseMainWindow(COrvEdt_SavePromptDlg::Save));
    }
    CAnnotTab again(path);
    const auto notes = NotesOf(again);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(ContentsOf(notes.front()), QStringLiteral("Typed before leaving"));
}

TEST(PopupNoteTest, AnUnchangedTextLeavesTheDocumentUnmodified)
{
    const QString path = MakeFixture(QStringLiteral("popup-note-unchanged.pdf"));
    CAnnotTab tab(path);
    ASSERT_TRUE(tab.IsOpen());
    IPD_Annot* annot = MakeNote(tab);
    ASSERT_NE(annot, nullptr);
    CPopupFrame* note = NoteWindow(tab, annot);
    ASSERT_NE(note, nullptr);
    QTest::keyClicks(note->Edit(), QStringLiteral("Kept"));
    CloseByItsButton(note);
    ASSERT_TRUE(tab.Document()->Save());
    ASSERT_FALSE(tab.Document()->IsModified());

    // Opened, clicked into and closed again without typing: nothing changed.
    DoubleClick(tab.View(), AnnotHelpersCenter(tab, annot));
    Settle(tab.View());
    ASSERT_TRUE(note->isVisible());
    ClickOn(note->Edit()->viewport(), QPoint(5, 5));
    note->CommitText();
    CloseByItsButton(note);
    EXPECT_FALSE(tab.Document()->IsModified()) << "a note left as it was changes nothing";

    // Typed into: now it is modified.
    DoubleClick(tab.View(), AnnotHelpersCenter(tab, annot));
    Settle(tab.View());
    QTest::keyClick(note->Edit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(note->Edit(), QStringLiteral("!"));
    CloseByItsButton(note);
    EXPECT_TRUE(tab.Document()->IsModified());
    EXPECT_EQ(ContentsOf(annot), QStringLiteral("Kept!"));
}

TEST(PopupNoteTest, ANoteClosesWhenItsAnnotationLeavesThePage)
{
    const QString path = MakeFixture(QStringLiteral("popup-note-gone.pdf"));
    CAnnotTab tab(path);
    ASSERT_TRUE(tab.IsOpen());
    COrvEdt_PDFView* view = tab.View();

    // Undo takes the new note away: its window goes too.
    IPD_Annot* annot = MakeNote(tab);
    ASSERT_NE(annot, nullptr);
    ASSERT_NE(NoteWindow(tab, annot), nullptr);
    const QPoint onAnnot = AnnotHelpersCenter(tab, annot);
    Move(view, onAnnot, false);  // the view now knows the annotation under the pointer
    QTest::keyClicks(NoteWindow(tab, annot)->Edit(), QStringLiteral("gone"));
    tab.Document()->GetUndoManager()->Undo();
    view->viewport()->update();
    Settle(view);
    EXPECT_TRUE(NotesOf(tab).empty());
    EXPECT_TRUE(Panes()->Notes().empty()) << "the note closed with its annotation";
    EXPECT_EQ(view->Notes().GetPopupNoteCount(), 0);
    Move(view, onAnnot + QPoint(1, 1), false);
    Move(view, onAnnot, false);

    // Redo brings the annotation back without a note; deleting it closes the note that a
    // double click opened.
    tab.Document()->GetUndoManager()->Redo();
    Settle(view);
    ASSERT_EQ(NotesOf(tab).size(), 1u);
    annot = NotesOf(tab).front();
    EXPECT_TRUE(Panes()->Notes().empty());
    DoubleClick(view, AnnotHelpersCenter(tab, annot));
    Settle(view);
    ASSERT_NE(NoteWindow(tab, annot), nullptr);
    Click(view, AnnotHelpersCenter(tab, annot));
    Key(view, Qt::Key_Delete);
    Settle(view);
    EXPECT_TRUE(NotesOf(tab).empty());
    EXPECT_TRUE(Panes()->Notes().empty());
    EXPECT_EQ(view->Notes().GetPopupNoteCount(), 0);
}

TEST(PopupNoteTest, TheTitleSpeaksTheLanguageInUse)
{
    LoadLanguage(10);
    ASSERT_EQ(GetCurrentLanguageId(), 10) << "the English language file is installed by the build";
    const QString path = MakeFixture(QStringLiteral("popup-note-title.pdf"));
    {
        CAnnotTab tab(path);
        IPD_Annot* annot = MakeNote(tab);
        ASSERT_NE(annot, nullptr);
        CPopupFrame* note = NoteWindow(tab, annot);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->TitleText(), QStringLiteral("Sticky Note"));
    }
    FreeLanguage();
    SaveLanguageSetting(0);
    CAnnotTab tab(path);
    IPD_Annot* annot = MakeNote(tab);
    ASSERT_NE(annot, nullptr);
    EXPECT_EQ(NoteWindow(tab, annot)->TitleText(), QStringLiteral("便签"));
}

}  // namespace
