// Paragraphs the engine refuses to edit, through the page view: the user is told why, in the
// language's words, and the page stays as it was.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "EditTestSupport.h"
#include "services/LangService.h"
#include "common/PdfBuilder.h"
#include "contracts/IDocument.h"
#include "document/view/ViewPage.h"
#include "editing/EditParaTool.h"
#include "editing/ParagraphRefusal.h"
#include "engine/IPD_Paragraph.h"
#include "program/OrvendPDFApp.h"

namespace edittest {
namespace {

// Plain Helvetica text at (72, 700); "Rotated text" turned a quarter, rising from (300, 300); "abab"
// in a Type 3 font of 9-point squares on the baseline y = 500 from x = 72.
QString MakeHardCasesPdf(const QString& path)
{
    const std::string content = "BT /F1 12 Tf 72 700 Td (Plain text) Tj ET\n"
                                "BT /F1 12 Tf 0 1 -1 0 300 300 Tm (Rotated text) Tj ET\n"
                                "BT /T3 12 Tf 72 500 Td (abab) Tj ET\n";
    const std::string glyph = "1000 0 0 0 750 750 d1 0 0 750 750 re f";
    const std::string pdf = orvend::test::BuildPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R /T3 6 0 R >> >> "
         "/Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
         "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
         "/CharProcs << /a 7 0 R /b 7 0 R >> /Encoding << /Type /Encoding /Differences [97 /a /b] >> "
         "/FirstChar 97 /LastChar 98 /Widths [1000 1000] >>",
         "<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph + "\nendstream"});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf.data(), qint64(pdf.size())) != qint64(pdf.size()))
        return QString();
    return path;
}

// Answers every message box that opens with OK and keeps its text; closes a context menu.
class MessageBoxes {
public:
    MessageBoxes()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                menu->close();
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

struct RefusedCase {
    const char* name;
    QString text;  // what the paragraph holds
    float x, y;  // a page point inside it
    int refusal;
};

class ParagraphRefusalTest : public EditFixture, public testing::WithParamInterface<RefusedCase> {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        const QString path = MakeHardCasesPdf(QDir(ScratchDir()).filePath("hard.pdf"));
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(Open(path));
        ASSERT_TRUE(ParagraphWith(0, "Plain text"));
        document->SetModified(0);
    }
    IPD_Paragraph* Refused() const { return ParagraphWith(0, GetParam().text); }
    // The page was not touched: same text, nothing edited, no undo step, not modified.
    void ExpectPageUnchanged(const QString& before)
    {
        ASSERT_TRUE(Refused());
        EXPECT_EQ(before, TextOf(Refused()));
        EXPECT_EQ(0, Refused()->IsEdited());
        EXPECT_EQ(0, UndoSteps());
        EXPECT_EQ(0, document->IsModified());
        EXPECT_EQ(0, Page(0)->GetFlags() & kPageContentChanged);
    }
};

TEST_P(ParagraphRefusalTest, AClickIntoItSaysWhyAndTypingChangesNothing)
{
    ASSERT_TRUE(Refused());
    ASSERT_EQ(GetParam().refusal, Refused()->GetEditRefusal());
    const QString before = TextOf(Refused());
    MessageBoxes boxes;
    Click(At(0, GetParam().x, GetParam().y));
    ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.isEmpty(); }, 3000));
    // The reason in the language's words: the frame text with the reason's own text in it.
    const QString reason = LoadLangString("OrvendPDF", ParagraphRefusalTextId(GetParam().refusal));
    ASSERT_FALSE(reason.isEmpty());
    QString expected = LoadLangString("OrvendPDF", 34480);
    ASSERT_TRUE(expected.contains(QStringLiteral("%s")));
    expected.replace(QStringLiteral("%s"), reason);
    EXPECT_EQ(QStringList{expected}, boxes.texts);
    // No caret and no frame: typed keys go nowhere and say nothing more.
    EXPECT_NE(CEditParaTool::kPhaseText, Tool()->EditState().phase);
    Type(QStringLiteral("xyz"));
    Key(Qt::Key_Backspace);
    Pump(100);
    EXPECT_EQ(1, boxes.texts.size());
    ExpectPageUnchanged(before);
}

TEST_P(ParagraphRefusalTest, KeysThatKeepTryingAreToldOnceAndNudgeNothing)
{
    const QString before = TextOf(Refused());
    MessageBoxes boxes;
    // A right click (its menu closed) takes the paragraph as a whole, without a caret; the arrow
    // keys would nudge it.
    RightClick(At(0, GetParam().x, GetParam().y));
    Pump(50);
    ASSERT_EQ(Refused(), Tool()->EditState().para);
    Key(Qt::Key_Left);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.isEmpty(); }, 3000));
    Key(Qt::Key_Up);
    Key(Qt::Key_Left);
    Pump(100);
    ASSERT_EQ(1, boxes.texts.size());
    EXPECT_EQ(ParagraphRefusalMessage(GetParam().refusal), boxes.texts[0]);
    ExpectPageUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(Refused, ParagraphRefusalTest,
                         testing::Values(RefusedCase{"rotated", QStringLiteral("Rotated"), 295, 330, PD_PARA_ROTATED},
                                         RefusedCase{"type3", QStringLiteral("abab"), 90, 504, PD_PARA_TYPE3}),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

class PlainParagraphTest : public EditFixture {};

TEST_F(PlainParagraphTest, AClickIntoAnEditableParagraphSaysNothing)
{
    const QString path = MakeHardCasesPdf(QDir(ScratchDir()).filePath("hard.pdf"));
    ASSERT_TRUE(Open(path));
    MessageBoxes boxes;
    Click(At(0, 80, 704));
    Pump(100);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(CEditParaTool::kPhaseText, Tool()->EditState().phase);
    EXPECT_GE(Tool()->EditState().anchor, 0);
}

}  // namespace
}  // namespace edittest
