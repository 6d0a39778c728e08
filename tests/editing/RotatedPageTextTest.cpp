// Text on turned pages: a page's /Rotate turns its view, not its text, so a paragraph upright in
// its page is edited after the page was turned from the thumbnails, as before.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "EditTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "editing/EditParaTool.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Paragraph.h"
#include "mainframe/MainFrame.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"

namespace edittest {
namespace {

// Keeps the text of every message box that opens and closes it with OK.
class MessageBoxes {
public:
    MessageBoxes()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->isHidden())
                return;
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

class RotatedPageTextTest : public EditFixture {
protected:
    COrvEdt_NavPanelView* Panel() const
    {
        for (CChildFrame* frame : app->MainFrame()->ChildFrames()) {
            COrvendPDFView* view = frame ? frame->GetDocView() : nullptr;
            if (view && static_cast<IDocument*>(view->GetDocument()) == document && view->GetShowView())
                return qobject_cast<COrvEdt_NavPanelView*>(view->GetShowView()->GetNavPanel());
        }
        return nullptr;
    }
    // Shows the thumbnails (F4), chooses the page's thumbnail and clicks the header's Rotate right.
    void RotateRightFromTheThumbnails(int page)
    {
        COrvEdt_NavPanelView* panel = Panel();
        ASSERT_NE(panel, nullptr);
        if (!panel->isVisible())
            QTest::keyClick(app->MainFrame(), Qt::Key_F4);
        ASSERT_TRUE(PumpUntil([&] { return panel->isVisible() && panel->Pane(cmd::kNavThumbnails); }, 5000));
        auto* thumbs = qobject_cast<COrvEdt_NavPageThumbnView*>(panel->Pane(cmd::kNavThumbnails));
        ASSERT_NE(thumbs, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return !thumbs->PageRectOf(page).isEmpty(); }, 5000));
        QTest::mouseClick(thumbs, Qt::LeftButton, Qt::NoModifier, thumbs->PageRectOf(page).center());
        CNavIconButton* right = panel->Header(cmd::kNavThumbnails)->FindButton(cmd::kThumbRotateRight);
        ASSERT_NE(right, nullptr);
        QTest::mouseClick(right, Qt::LeftButton);
        Pump(20);
    }
    int Rotation(int page) const { return Page(page)->GetEnginePage()->GetRotation(); }
};

TEST_F(RotatedPageTextTest, AParagraphOfAPageTurnedFromTheThumbnailsIsEditedAsBefore)
{
    const QString path = QDir(ScratchDir()).filePath("turned.pdf");
    ASSERT_FALSE(MakePdf(path, {{{72, 700, "Hello world"}}}).isEmpty());
    ASSERT_TRUE(Open(path));
    // Typed before the turn: its step is still undone afterwards.
    Click(At(0, 99.3f, 704));
    Type("A");
    ASSERT_TRUE(ParagraphWith(0, "HelloA world"));
    RotateRightFromTheThumbnails(0);
    ASSERT_EQ(Rotation(0), 1);
    View()->setFocus();
    MessageBoxes boxes;
    Click(At(0, 99.3f, 704));
    Type("B");
    Pump(50);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ParagraphWith(0, "HelloBA world"));
    const QStringList undone{"HelloA world", "", "Hello world"};
    for (const QString& text : undone) {
        QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
        Pump(10);
        if (!text.isEmpty()) {
            EXPECT_TRUE(ParagraphWith(0, text)) << text.toStdString();
        }
    }
    EXPECT_EQ(Rotation(0), 0);
}

}  // namespace
}  // namespace edittest
