// The selected-text pane's buttons in the running program, with real pointer input: text is
// selected with "Hand", and Comment makes a highlight whose note opens, Link asks for the link
// and makes it over the selection, Add Bookmark puts the text into the bookmarks; without
// translation on offer the translate label is shown disabled and a click on it does nothing.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include "common/MainFrameTestSupport.h"
#include "annotations/AnnotModule.h"
#include "annotations/panes/AnnotPanes.h"
#include "annotations/panes/PopupFrame.h"
#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/tools/SelTextPane.h"
#include "document/tools/SelectTextTool.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "mainframe/MainFrame.h"
#include "navigation/BookmarkTree.h"
#include "navigation/NavCatalogView.h"
#include "program/ProgramWiring.h"

using namespace mainframe_test;

namespace {

class SelTextPaneButtonsTest : public CRunningProgram {
protected:
    void SetUp() override
    {
        CRunningProgram::SetUp();
        const QString path = ScratchPath(QStringLiteral("seltext-buttons.pdf"));
        ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("Alpha beta gamma delta"), QStringLiteral("Second line")}}));
        OpenWithKeys(path);
        view = ActivePageView();
        ASSERT_NE(view, nullptr);
        ProcessEvents(50);
    }

    QPoint At(float x, float y) const
    {
        QPoint point;
        view->GetPage(0)->PageToDevicePoint(PointF{x, y}, &point);
        return point;
    }

    void Mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
    {
        QWidget* target = view->viewport();
        QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        event.setTimestamp(m_clock += 2000);
        QApplication::sendEvent(target, &event);
    }

    // Selects "Alpha beta" by dragging over it with "Hand"; the pane opens above it.
    CSelTextPane* SelectWords()
    {
        const QPoint from = At(73, 704);
        const QPoint to = At(125, 704);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 5; ++i)
            Mouse(QEvent::MouseMove, from + (to - from) * i / 5, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        ProcessEvents();
        CSelTextPane* pane = Tool()->Pane();
        return (pane && pane->isVisible()) ? pane : nullptr;
    }

    CSelectTextTool* Tool() const { return static_cast<CSelectTextTool*>(App()->FindTool("SelectText")); }

    CAnnotPanes* Panes() const
    {
        for (int i = 0; i < App()->GetModuleCount(); ++i)
            if (auto* module = dynamic_cast<CAnnotModule*>(App()->GetModule(i)))
                return module->Panes();
        return nullptr;
    }

    IPD_Annot* FirstOfKind(int kind) const
    {
        IPD_AnnotList* list = view->GetPage(0)->GetAnnotList();
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->GetAnnot(i)->GetSubtype() == kind)
                return list->GetAnnot(i);
        return nullptr;
    }

    void ClickButton(CSelTextPane* pane, unsigned command)
    {
        auto* button = pane->findChild<QWidget*>(QString::number(command));
        ASSERT_NE(button, nullptr) << command;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ProcessEvents();
    }

    COrvEdt_PDFView* view = nullptr;
    ulong m_clock = 1000000;
};

TEST_F(SelTextPaneButtonsTest, CommentMakesAHighlightWhoseNoteOpensForTyping)
{
    CSelTextPane* pane = SelectWords();
    ASSERT_NE(pane, nullptr);
    ClickButton(pane, cmd::kSelectionComment);
    IPD_Annot* highlight = FirstOfKind(PD_ANNOT_HIGHLIGHT);
    ASSERT_NE(highlight, nullptr) << "a highlight over the selection";
    CPopupFrame* note = Panes()->FindNote(view->GetPage(0), highlight);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible()) << "its note is open";
    EXPECT_TRUE(ActiveDocument()->IsModified());
}

TEST_F(SelTextPaneButtonsTest, LinkAsksForTheLinkAndMakesItOverTheSelection)
{
    CSelTextPane* pane = SelectWords();
    ASSERT_NE(pane, nullptr);
    AnswerNextModal([](QWidget* modal) {
        auto* settings = qobject_cast<COrvEdt_LinkSettingDlg*>(modal);
        ASSERT_NE(settings, nullptr);
        settings->ActionButton(COrvEdt_LinkSettingDlg::kOpenWebPage)->click();
        settings->WebEdit()->setText(QStringLiteral("https://example.org/"));
        settings->accept();
    });
    ClickButton(pane, cmd::kSelectionLink);
    ProcessEvents(50);
    IPD_Annot* link = FirstOfKind(PD_ANNOT_LINK);
    ASSERT_NE(link, nullptr) << "a link over the selection";
    EXPECT_STREQ(link->GetURI(), "https://example.org/");
    const FloatRect rect = link->GetRect();
    EXPECT_LT(rect.left, 80);
    EXPECT_GT(rect.right, 110);
    EXPECT_LT(rect.bottom, 704);
    EXPECT_GT(rect.top, 704);
    EXPECT_STREQ(App()->GetCurrentTool()->GetName(), "Hand");
}

TEST_F(SelTextPaneButtonsTest, AddBookmarkPutsTheSelectedTextIntoTheBookmarks)
{
    CSelTextPane* pane = SelectWords();
    ASSERT_NE(pane, nullptr);
    ClickButton(pane, cmd::kSelectionBookmark);
    const auto catalogs = Frame()->findChildren<COrvEdt_NavCatalogView*>();
    ASSERT_FALSE(catalogs.isEmpty());
    QStringList titles;
    for (COrvEdt_NavCatalogView* catalog : catalogs)
        for (int i = 0; i < catalog->Tree()->topLevelItemCount(); ++i)
            titles << catalog->Tree()->topLevelItem(i)->text(0);
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles.front().startsWith(QStringLiteral("Alpha be"))) << titles.front().toStdString();
    EXPECT_TRUE(ActiveDocument()->IsModified());
}

TEST_F(SelTextPaneButtonsTest, WithoutTranslationTheTranslateLabelIsShownDisabled)
{
    // A program that offers no translation (the running one does: see TranslationTest).
    CPageViewFacade::SetSelectionPopupHandler({});
    struct Restore {
        ~Restore() { ProgramWiring::InstallTranslation(); }
    } restore;
    CSelTextPane* pane = SelectWords();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(CSelTextPane::TranslateEnabled());
    QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, pane->LabelRect().center());
    ProcessEvents();
    EXPECT_EQ(Tool()->Pane(), pane) << "a click on the label does nothing";
    EXPECT_TRUE(pane->isVisible());
    // The label is drawn in the disabled grey.
    const QImage image = pane->grab().toImage();
    int grey = 0;
    const QRect label = pane->LabelRect();
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            grey += image.pixelColor(x, y) == QColor(0xBD, 0xBD, 0xBD) ? 1 : 0;
    EXPECT_GT(grey, 5);
}

}  // namespace
