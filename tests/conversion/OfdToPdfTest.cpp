// OFD to PDF as users reach it: the file menu's "从OFD创建" in the real main window, the files
// chosen, the conversion dialog answered with clicks; the PDFs read back with the engine.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "common/EnvironmentScope.h"
#include "common/EventPump.h"
#include "common/OfdBuilder.h"
#include "conversion/tools/OFD2PDFDlg.h"
#include "conversion/tools/OfdConvertWork.h"
#include "services/LangService.h"
#include "tests/conversion/ConversionTestSupport.h"

#include "contracts/CommandIds.h"
#include "document/model/OrvendPDFDoc.h"
#include "home/StartPageWnd.h"
#include "home/StartToolTile.h"
#include "mainframe/MainFrame.h"

namespace {

// Waits for the dialog's result and presses its open button (or, with open false, closes it).
CConversionFixture::ModalStep FinishOfdDialog(bool open, QString* result = nullptr, bool* openEnabled = nullptr)
{
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<COFD2PDFDlg*>(modal);
        if (!dialog)
            return false;
        if (dialog->CurrentState() != COFD2PDFDlg::Done)
            return false;
        if (result)
            *result = dialog->ResultText()->text();
        if (openEnabled)
            *openEnabled = dialog->OpenButton()->isEnabled();
        if (open && dialog->OpenButton()->isEnabled())
            QTest::mouseClick(dialog->OpenButton(), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        return true;
    };
}

}  // namespace

class OfdToPdfTest : public CConversionFixture {};

TEST_F(OfdToPdfTest, OneFileBecomesAPdfInTheDocumentsFolderAndOpensAsADocument)
{
    const QString source = ScratchDir(QStringLiteral("ofd-one")) + QStringLiteral("/report.ofd");
    ASSERT_TRUE(WriteSampleOfd(source));
    QString result;
    ScriptModals({FinishOfdDialog(true, &result)});
    ConvertOfdFromFileMenu({source});
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    ProcessEvents(100);
    const QString output = OfdFolder() + QStringLiteral("/report.pdf");
    EXPECT_EQ(result, LangText(65951));
    EXPECT_EQ(PdfPageCount(output), 1);
    // The folder was shown, and "打开文件" opened the PDF as a tab.
    ASSERT_FALSE(m_urls.urls.isEmpty());
    EXPECT_EQ(QDir(m_urls.urls.first().toLocalFile()), QDir(OfdFolder()));
    EXPECT_EQ(TabCount(), 1);
}

TEST_F(OfdToPdfTest, TheStartPagesTileConvertsToo)
{
    const QString source = ScratchDir(QStringLiteral("ofd-tile")) + QStringLiteral("/letter.ofd");
    ASSERT_TRUE(WriteSampleOfd(source));
    m_ofdFiles = {source};
    QString result;
    ScriptModals({FinishOfdDialog(false, &result)});
    Frame()->ShowHomePage(1);
    auto* page = qobject_cast<CStartPageWnd*>(Frame()->GetStartPage());
    ASSERT_NE(page, nullptr);
    CStartToolTile* tile = page->Tile(cmd::kCreateFromOfd);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->isEnabled());
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    EXPECT_EQ(result, LangText(65951));
    EXPECT_EQ(PdfPageCount(OfdFolder() + QStringLiteral("/letter.pdf")), 1);
}

TEST_F(OfdToPdfTest, AFailedConversionIsReportedAndOpensNothing)
{
    const QString source = ScratchDir(QStringLiteral("ofd-bad")) + QStringLiteral("/broken.ofd");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip archive");
    file.close();
    QString result;
    bool openEnabled = true;
    ScriptModals({FinishOfdDialog(false, &result, &openEnabled)});
    ConvertOfdFromFileMenu({source});
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    EXPECT_EQ(result, LangText(65954));
    EXPECT_FALSE(openEnabled);
    EXPECT_TRUE(m_urls.urls.isEmpty()) << "no folder is shown as if the conversion had worked";
    EXPECT_FALSE(QFileInfo::exists(OfdFolder() + QStringLiteral("/broken.pdf")));
}

TEST_F(OfdToPdfTest, ListModeWritesIntoADatedFolderAndKeepsSameNamedSourcesApart)
{
    const QString first = ScratchDir(QStringLiteral("ofd-a")) + QStringLiteral("/a.ofd");
    const QString second = ScratchDir(QStringLiteral("ofd-b")) + QStringLiteral("/a.ofd");
    const QString broken = ScratchDir(QStringLiteral("ofd-c")) + QStringLiteral("/c.ofd");
    ASSERT_TRUE(WriteSampleOfd(first, QStringLiteral("first")));
    ASSERT_TRUE(WriteSampleOfd(second, QStringLiteral("second")));
    QFile::copy(QStringLiteral("/etc/hostname"), broken);
    // A package whose OFD.xml names a document the archive does not hold.
    const QString damaged = ScratchDir(QStringLiteral("ofd-d")) + QStringLiteral("/d.ofd");
    ASSERT_TRUE(orvend::test::WriteZip(QFile::encodeName(damaged).toStdString(),
                                       {{"OFD.xml", "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:DocBody>"
                                                    "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>"}}));
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

    QString result;
    ScriptModals({FinishOfdDialog(false, &result)});
    ConvertOfdFromFileMenu({first, second, broken, damaged});
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    const QString folder = OfdFolder() + u'/' + day;
    EXPECT_EQ(PdfPageCount(folder + QStringLiteral("/a.pdf")), 1);
    EXPECT_EQ(PdfPageCount(folder + QStringLiteral("/a (1).pdf")), 1);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/c.pdf")));
    EXPECT_TRUE(result.startsWith(LangText(65953).arg(2))) << result.toStdString();
    // Each failed file is named with why it failed.
    EXPECT_TRUE(result.contains(QDir::toNativeSeparators(broken) + QStringLiteral(": ") + LangText(65954)))
        << result.toStdString();
    EXPECT_TRUE(result.contains(QDir::toNativeSeparators(damaged) + QStringLiteral(": ") + LangText(65967)))
        << result.toStdString();

    // A second run of the day goes into the next folder.
    ScriptModals({FinishOfdDialog(false)});
    ConvertOfdFromFileMenu({first, second});
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    EXPECT_EQ(PdfPageCount(OfdFolder() + u'/' + day + QStringLiteral("_1/a.pdf")), 1);
}

TEST_F(OfdToPdfTest, AnExistingOutputIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString source = ScratchDir(QStringLiteral("ofd-exists")) + QStringLiteral("/report.ofd");
    ASSERT_TRUE(WriteSampleOfd(source));
    ASSERT_TRUE(QDir().mkpath(OfdFolder()));
    const QString existing = OfdFolder() + QStringLiteral("/report.pdf");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own file");
    file.close();

    // Cancel: nothing is converted.
    ScriptModals({PressInMessage(LangText(34604), &m_messages)});
    ConvertOfdFromFileMenu({source});
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    ProcessEvents(100);
    EXPECT_EQ(QFile(existing).size(), qint64(strlen("the user's own file")));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(LangText(65956)));

    // Keep both: the new PDF gets a name of its own.
    ScriptModals({PressInMessage(LangText(65965), &m_messages), FinishOfdDialog(false)});
    ConvertOfdFromFileMenu({source});
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    EXPECT_EQ(QFile(existing).size(), qint64(strlen("the user's own file")));
    EXPECT_EQ(PdfPageCount(OfdFolder() + QStringLiteral("/report (1).pdf")), 1);

    // Replace.
    ScriptModals({PressInMessage(LangText(65964), &m_messages), FinishOfdDialog(false)});
    ConvertOfdFromFileMenu({source});
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    EXPECT_EQ(PdfPageCount(existing), 1);
}

TEST_F(OfdToPdfTest, AnOutputNeverTakesThePlaceOfItsSource)
{
    // An OFD file with a ".pdf" name that lies in the output folder itself.
    ASSERT_TRUE(QDir().mkpath(OfdFolder()));
    const QString source = OfdFolder() + QStringLiteral("/scan.pdf");
    ASSERT_TRUE(WriteSampleOfd(source));
    const QByteArray before = [&] {
        QFile in(source);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    ScriptModals({FinishOfdDialog(false)});
    ConvertOfdFromFileMenu({source});
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
    EXPECT_EQ(PdfPageCount(OfdFolder() + QStringLiteral("/scan (1).pdf")), 1);
}

TEST_F(OfdToPdfTest, AFolderThatCannotBeMadeIsReported)
{
    // A file stands where the output folder would be.
    const QString documents = QFileInfo(OfdFolder()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(documents));
    QFile blocker(OfdFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString source = ScratchDir(QStringLiteral("ofd-nofolder")) + QStringLiteral("/report.ofd");
    ASSERT_TRUE(WriteSampleOfd(source));
    ScriptModals({PressInMessage(QString(), &m_messages)});
    ConvertOfdFromFileMenu({source});
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], LangText(65955).arg(OfdFolder()));
    QFile::remove(OfdFolder());
}

TEST_F(OfdToPdfTest, TemporaryFilesAreGoneAfterTheConversion)
{
    const QString temp = ScratchDir(QStringLiteral("ofd-tmp"));
    EnvironmentScope tmpdir("TMPDIR", QFile::encodeName(temp).toStdString());
    const QString source = ScratchDir(QStringLiteral("ofd-tmp-src")) + QStringLiteral("/report.ofd");
    ASSERT_TRUE(WriteSampleOfd(source));
    ScriptModals({FinishOfdDialog(false)});
    ConvertOfdFromFileMenu({source});
    const bool done = PumpUntil([this] { return StepsLeft() == 0; }, 20000);
    ASSERT_TRUE(done);
    EXPECT_EQ(PdfPageCount(OfdFolder() + QStringLiteral("/report.pdf")), 1);
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u' ').toStdString();
}

TEST_F(OfdToPdfTest, CancelStopsTheWorkAfterTheFileItIsOn)
{
    const QString folder = ScratchDir(QStringLiteral("ofd-cancel"));
    QStringList sources;
    for (int i = 0; i < 100; ++i) {
        sources << folder + QStringLiteral("/f%1.ofd").arg(i);
        ASSERT_TRUE(WriteSampleOfd(sources.last()));
    }
    bool cancelled = false;
    ScriptModals({[&cancelled](QWidget* modal) {
        auto* dialog = qobject_cast<COFD2PDFDlg*>(modal);
        if (!dialog)
            return false;
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        cancelled = true;
        return true;
    }});
    ConvertOfdFromFileMenu(sources);
    ASSERT_TRUE(PumpUntil([&] { return cancelled; }, 20000));
    ProcessEvents(300);
    const QString out = OfdFolder() + u'/' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const int written = int(QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
    EXPECT_LT(written, 100);
    EXPECT_TRUE(m_urls.urls.isEmpty()) << "a cancelled run shows no result";
}

// One file of fifty thousand pages: Cancel, pressed while the converter is inside the file, stops
// it there. The conversion ran on to the end and wrote the PDF that nobody wanted any more (and
// closing the window left the process converting).
TEST_F(OfdToPdfTest, CancelStopsTheConversionInsideAFileOfManyPages)
{
    const QString temp = ScratchDir(QStringLiteral("ofd-many-tmp"));
    const QString source = ScratchDir(QStringLiteral("ofd-many")) + QStringLiteral("/many.ofd");
    orvend::test::OfdSpec spec;
    spec.box = "0 0 100 80";
    spec.pages.assign(50000, {"<ofd:PathObject ID=\"2\" Boundary=\"10 10 20 20\"><ofd:AbbreviatedData>M 0 0 L 20 20"
                              "</ofd:AbbreviatedData></ofd:PathObject>", "", ""});
    ASSERT_TRUE(orvend::test::WriteOfd(QFile::encodeName(source).toStdString(), spec));
    EnvironmentScope tmpdir("TMPDIR", QFile::encodeName(temp).toStdString());
    const auto working = [&temp] { return !QDir(temp).isEmpty(); };  // the work's private folder
    bool cancelled = false;
    ScriptModals({[&](QWidget* modal) {
        auto* dialog = qobject_cast<COFD2PDFDlg*>(modal);
        if (!dialog || !working())
            return false;
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        cancelled = true;
        return true;
    }});
    ConvertOfdFromFileMenu({source});
    const bool ended = PumpUntil([&] { return cancelled && !working(); }, 600000);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(QFileInfo::exists(OfdFolder() + QStringLiteral("/many.pdf"))) << "the cancelled file was written";
    EXPECT_TRUE(m_urls.urls.isEmpty()) << "a cancelled run shows no result";
}

TEST_F(OfdToPdfTest, TheTemporaryFolderIsPrivateToTheUser)
{
    const QString temp = ScratchDir(QStringLiteral("ofd-private"));
    const QString folder = ScratchDir(QStringLiteral("ofd-private-out"));
    const QString source = folder + QStringLiteral("/report.ofd");
    ASSERT_TRUE(WriteSampleOfd(source));
    EnvironmentScope tmpdir("TMPDIR", QFile::encodeName(temp).toStdString());
    // While the work runs, the temporary PDFs lie in a folder only the user may enter.
    QStringList seen;
    QFileDevice::Permissions permissions;
    const std::atomic<bool> cancel{false};
    const COfdConvertResult result =
        COfdConvertWork::Run({{source, folder + QStringLiteral("/report.pdf")}}, true, cancel, [&](int, int) {
            seen = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (!seen.isEmpty())
                permissions = QFileInfo(temp + u'/' + seen.first()).permissions();
        });
    ASSERT_EQ(result.converted, QList<bool>{true});
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QDir(temp).isEmpty());
}

// Opening an OFD file (Ctrl+O; a drop and the command line open through the same document)
// offers to convert it: No opens nothing, Yes converts it and opens the PDF as a document.
TEST_F(OfdToPdfTest, OpeningAnOfdFileOffersToConvertItAndOpensThePdf)
{
    const QString source = ScratchDir(QStringLiteral("ofd-open")) + QStringLiteral("/notice.ofd");
    ASSERT_TRUE(WriteSampleOfd(source, QStringLiteral("Harbour notice")));
    QStringList asked;
    const auto answer = [&asked](QMessageBox::StandardButton button) -> ModalStep {
        return [&asked, button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || !box->button(button))
                return false;
            asked << box->text();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
            return true;
        };
    };
    ScriptModals({answer(QMessageBox::No)});
    OpenWithKeys(source);
    ASSERT_TRUE(PumpUntil([this] { return StepsLeft() == 0; }, 20000));
    ProcessEvents();
    EXPECT_EQ(asked, QStringList{LangText(67305).arg(QStringLiteral("notice.ofd"))});
    EXPECT_EQ(TabCount(), 0);
    const QString pdf = OfdFolder() + QStringLiteral("/notice.pdf");
    EXPECT_FALSE(QFile::exists(pdf));

    // Yes: the PDF opens, and the dialog says where it was written (it was left unsaid), its
    // button showing that folder.
    QString said;
    ScriptModals({answer(QMessageBox::Yes), [&](QWidget* modal) {
                      auto* dialog = qobject_cast<COFD2PDFDlg*>(modal);
                      if (!dialog || dialog->CurrentState() != COFD2PDFDlg::Done || TabCount() != 1)
                          return false;
                      said = dialog->ResultText()->text();
                      QTest::mouseClick(dialog->OpenButton(), Qt::LeftButton);
                      return true;
                  }});
    // The question's window was the active one; the keys go to the main window again.
    Frame()->activateWindow();
    ProcessEvents();
    OpenWithKeys(source);
    ASSERT_TRUE(PumpUntil([this] { return TabCount() == 1 && StepsLeft() == 0; }, 20000));
    EXPECT_EQ(ActiveDocument()->GetPathName(), pdf);
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(said, LangText(67564).arg(QDir::toNativeSeparators(pdf)));
    ASSERT_EQ(m_urls.urls.size(), 1);
    EXPECT_EQ(QDir(m_urls.urls.first().toLocalFile()), QDir(OfdFolder()));
}
