// What a paragraph edit embeds stays only while text uses it: a face embedded for typed text that
// was then undone is not in the saved file, as pdffonts, qpdf and pdftoppm read it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QProcess>
#include <QTest>

#include "EditTestSupport.h"
#include "common/QpdfTool.h"
#include "contracts/IDocument.h"
#include "document/view/OrvEdt_PDFView.h"
#include "editing/EditParaTool.h"
#include "engine/IPD_Paragraph.h"
#include "program/OrvendPDFApp.h"

namespace edittest {
namespace {

QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The font lines of pdffonts (after its two header lines).
QStringList Fonts(const QString& path)
{
    return Output(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
}

// Page 1 drawn by Poppler in grey at 72 dpi.
QImage Drawn(const QString& path)
{
    const QString out = path + QStringLiteral(".drawn");
    Output(QStringLiteral("pdftoppm"), {"-r", "72", "-gray", "-f", "1", "-l", "1", "-singlefile", path, out});
    return QImage(out + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

// Pixels more than a quarter of the grey scale apart.
int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])) > 64 ? 1 : 0;
    return differing;
}

class SavedFontsTest : public EditFixture {
protected:
    // Chinese typed through the input method into the last word of the paragraph's first line: no
    // font of a Latin page has it, so a face is embedded for it.
    void TypeChineseIntoTheEndOf(IPD_Paragraph* para)
    {
        float quad[8] = {};
        para->GetQuad(quad);
        Click(At(0, quad[2] - 8, (quad[3] + quad[5]) / 2));
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("中文"));
        QApplication::sendEvent(View(), &composed);
        Pump(10);
    }
    void SaveWithKeys()
    {
        QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(PumpUntil([&] { return document->IsModified() == 0; }, 30000));
    }
    // Typed and undone, then saved: the file holds the fonts it held and draws as it did.
    void ExpectTypedAndUndoneLeavesNothing(const QString& source, const QString& paragraph)
    {
        const QString original = QDir(ScratchDir()).filePath(QFileInfo(source).fileName());
        const QString path = QDir(ScratchDir()).filePath(QStringLiteral("edited-") + QFileInfo(source).fileName());
        ASSERT_TRUE(QFile::copy(source, original));
        ASSERT_TRUE(QFile::copy(source, path));
        ASSERT_TRUE(Open(path));
        IPD_Paragraph* para = ParagraphWith(0, paragraph);
        ASSERT_NE(para, nullptr);
        const QString text = TextOf(para);
        TypeChineseIntoTheEndOf(para);
        ASSERT_TRUE(TextOf(para).contains(QStringLiteral("中文")));
        QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(TextOf(para), text);
        SaveWithKeys();
        EXPECT_EQ(Fonts(path), Fonts(original));
        const std::string check = orvend::test::QpdfOutput({"--check", QFile::encodeName(path).toStdString()});
        EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
        const QImage before = Drawn(original);
        ASSERT_FALSE(before.isNull());
        EXPECT_LE(DifferingPixels(before, Drawn(path)), before.width() * before.height() / 3000);
    }
};

TEST_F(SavedFontsTest, AFaceEmbeddedForTextThatWasUndoneIsNotSaved)
{
    const QString path = QDir(ScratchDir()).filePath("hello.pdf");
    ASSERT_FALSE(MakePdf(path, {{{72, 700, "Hello world"}}}).isEmpty());
    ExpectTypedAndUndoneLeavesNothing(path, QStringLiteral("Hello"));
}

}  // namespace
}  // namespace edittest
