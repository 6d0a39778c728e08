// Typing into a paragraph of a real document with the "EditPara" tool (a click, then keys, as the
// user does) changes the page's text by exactly what was typed: the pdfTeX paper's ligatures,
// line-end hyphens and the paragraphs around stay as they were.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "EditTestSupport.h"
#include "contracts/IDocument.h"
#include "document/view/ViewPage.h"
#include "editing/EditParaTool.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"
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

class TextReflowTest : public EditFixture {
protected:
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
    const QString path = QDir(ScratchDir()).filePath("tex-paper.pdf");
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEND_TEST_DATA_DIR "/content/tex-paper.pdf"), path));
    ASSERT_TRUE(Open(path));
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

}  // namespace
}  // namespace edittest
