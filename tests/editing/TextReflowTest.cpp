// Typing into a paragraph of a real document with the "EditPara" tool (a click, then keys, as the
// user does) changes the page's text by exactly what was typed: the pdfTeX paper's ligatures,
// line-end hyphens and the paragraphs around stay as they were.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <QRegularExpression>
#include <QTest>

#include "EditTestSupport.h"
#include "contracts/IDocument.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "editing/EditParaTool.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"
#include "services/LangService.h"
#include "program/OrvendPDFApp.h"

namespace edittest {
namespace {

// The page's text as a reader compares it: line-end hyphens joined, white space dropped.
QString Compact(QString text)
{
    text.replace(QStringLiteral("-\r\n"), QString());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Answers every message box that opens with OK and keeps its text.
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

class TextReflowTest : public EditFixture {
protected:
    // Opens a copy of a document of tests/data/content.
    bool OpenCopy(const char* name)
    {
        const QString path = QDir(ScratchDir()).filePath(QString::fromUtf8(name));
        QFile::remove(path);
        return QFile::copy(QStringLiteral(ORVEND_TEST_DATA_DIR "/content/") + QString::fromUtf8(name), path) &&
            Open(path);
    }
    QString PageText() const
    {
        IPD_Page* engine = Page(0)->GetEnginePage();
        EngineRef<IPD_TextPage> text(engine ? engine->GetTextPage() : nullptr);
        if (!text || text->Load() != 0 || text->CountChars() == 0)
            return {};
        const char* all = text->GetTextRange(0, text->CountChars() - 1);
        return QString::fromUtf8(all ? all : "");
    }
    // The page point just inside the left edge of a word's first letter, halfway up the line.
    bool WordStart(const char* word, float* x, float* y) const
    {
        IPD_Page* engine = Page(0)->GetEnginePage();
        EngineRef<IPD_TextPage> text(engine ? engine->GetTextPage() : nullptr);
        FloatRect box;
        if (!text || text->Load() != 0 || text->FindStart(word, PD_FIND_MATCH_CASE, 0) != 1 ||
            text->FindNext() <= 0 || text->GetMatchRect(0, &box) != 0)
            return false;
        *x = box.left + 0.5f;
        *y = (box.top + box.bottom) / 2;
        return true;
    }
};

TEST_F(TextReflowTest, TypingIntoAJustifiedParagraphWithLigaturesChangesOnlyWhatWasTyped)
{
    ASSERT_TRUE(OpenCopy("tex-paper.pdf"));
    const QString before = Compact(PageText());
    ASSERT_TRUE(before.contains(QStringLiteral("theirreportsontheefficiency"))) << before.toStdString();
    float x = 0, y = 0;
    ASSERT_TRUE(WordStart("reports", &x, &y));
    Click(At(0, x, y));
    ASSERT_EQ(Tool()->EditState().phase, CEditParaTool::kPhaseText);
    Type(QStringLiteral("new "));
    QString expected = before;
    expected.replace(QStringLiteral("theirreports"), QStringLiteral("theirnewreports"));
    EXPECT_EQ(Compact(PageText()).toStdString(), expected.toStdString());
}

// Text that would make the paragraph run into the one below is not put in, and the user is told
// why once; what fits on the paragraph's last line still goes in.
TEST_F(TextReflowTest, TextThatWouldCoverTheParagraphBelowIsRefusedWithAMessage)
{
    ASSERT_TRUE(OpenCopy("cjk.pdf"));
    float x = 0, y = 0;
    ASSERT_TRUE(WordStart("几兆字节", &x, &y));
    IPD_Paragraph* paragraph = ParagraphWith(0, QStringLiteral("段落编辑时"));
    ASSERT_TRUE(paragraph);
    Click(At(0, x, y));
    ASSERT_EQ(Tool()->EditState().phase, CEditParaTool::kPhaseText);
    MessageBoxes boxes;
    const auto commit = [this](const QString& text) {
        QInputMethodEvent composed;
        composed.setCommitString(text);
        QApplication::sendEvent(View(), &composed);
        Pump(10);
    };
    float quad[8] = {};
    paragraph->GetQuad(quad);
    const float bottom = std::min({quad[1], quad[3], quad[5], quad[7]});
    // Typed one character after another: those that fit on the last line go in.
    commit(QStringLiteral("这一句很长的文字需要整整一行以上的位置才能放得下因此会盖住下一段落的开头部分"));
    const QString full = TextOf(paragraph);
    EXPECT_TRUE(full.contains(QStringLiteral("这一句很长的文字"))) << full.toStdString();
    EXPECT_FALSE(full.contains(QStringLiteral("开头部分"))) << full.toStdString();
    const int steps = UndoSteps();
    commit(QStringLiteral("再试一次"));
    EXPECT_EQ(TextOf(paragraph), full);
    EXPECT_EQ(UndoSteps(), steps);
    paragraph->GetQuad(quad);
    EXPECT_GE(std::min({quad[1], quad[3], quad[5], quad[7]}), bottom - 0.5f) << "the paragraph grew downwards";
    // The box is modal: it was answered before the text came back.
    EXPECT_EQ(boxes.texts, QStringList({LoadLangString("OrvendPDF", 63800)}));
}

}  // namespace
}  // namespace edittest
