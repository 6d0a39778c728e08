// Text on turned pages: a page's /Rotate turns its view, not its text, so a paragraph upright in
// its page is edited after the page was turned from the thumbnails, as before; and text that a
// turned page's producer set to read upright as the page is shown is edited as well.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "EditTestSupport.h"
#include "common/PdfBuilder.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "editing/EditParaTool.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"
#include "mainframe/MainFrame.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "program/OrvendPDFApp.h"

namespace edittest {
namespace {

// Keeps the text of every message box that opens and closes it with OK.
class OpenMessageBoxes {
public:
    OpenMessageBoxes()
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

// A page that /Rotate turns a quarter clockwise, with Helvetica text set to read upright as the
// page is shown: it runs up the page from (300, 100).
QString MakeTurnedPdf(const QString& path)
{
    const std::string content = "BT /F1 12 Tf 0 1 -1 0 300 100 Tm (Upright on screen) Tj ET";
    const std::string pdf = orvend::test::BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Resources << /Font << /F1 5 0 R >> >> "
         "/Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf.data(), qint64(pdf.size())) != qint64(pdf.size()))
        return QString();
    return path;
}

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
    // The text of the page as its content holds it now, its lines joined by a space.
    QString PageText(int page) const
    {
        EngineRef<IPD_TextPage> text(Page(page)->GetEnginePage()->GetTextPage());
        if (!text || text->Load() != 0 || text->CountChars() == 0)
            return QString();
        return QString::fromUtf8(text->GetTextRange(0, text->CountChars() - 1)).simplified();
    }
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
    OpenMessageBoxes boxes;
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

TEST_F(RotatedPageTextTest, TextThatReadsUprightOnATurnedPageIsEdited)
{
    const QString path = MakeTurnedPdf(QDir(ScratchDir()).filePath("turned90.pdf"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(Open(path));
    OpenMessageBoxes boxes;
    // After "Upright" (38.7 points up the page), in the middle of the letters' height.
    Click(At(0, 296, 100 + 38.7f));
    Type("X");
    Pump(50);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PageText(0), QStringLiteral("UprightX on screen"));
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
    Pump(10);
    EXPECT_EQ(PageText(0), QStringLiteral("Upright on screen"));
}

}  // namespace
}  // namespace edittest
