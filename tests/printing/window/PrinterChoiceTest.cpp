// What the dialog chooses beyond the sheets: the paper and orientation reach the queue as the
// job's media, and the printer chosen last is the one the dialog offers next time.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>

#include "contracts/IDocument.h"
#include "printing/PrintDialog.h"
#include "printing/PrintPreview.h"
#include "program/OrvendPDFApp.h"
#include "common/CupsServer.h"
#include "common/WaitFor.h"
#include "tests/printing/window/PrintTestSupport.h"

using namespace printtest;

class PrinterChoiceTest : public QueueFixture {
protected:
    // Opens the dialog on the document, lets act look at it and choose, then prints or cancels.
    void InDialog(IDocument* document, const std::function<void(CPrintDialog*)>& act, bool print)
    {
        ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
        bool asked = false;
        WhenModal<CPrintDialog>(
            [&](CPrintDialog* dialog) {
                asked = true;
                act(dialog);
                if (print)
                    QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
                else
                    dialog->reject();
            },
            [&] { PressCtrlP(document); });
        ASSERT_TRUE(asked);
        ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
    }
};

TEST_F(PrinterChoiceTest, ThePaperAndOrientationChosenReachTheQueue)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("print-media") + QStringLiteral("/a.pdf"), NumberedTexts(1)));
    ASSERT_NE(document, nullptr);
    struct Case {
        int paper;  // QPageSize id, -1 for the printer's own paper
        int orientation;  // index in the orientation box: 0 portrait, 1 landscape
        QString media;
        QString orientationRequested;
        QSizeF sheet;
    };
    const Case cases[] = {
        {QPageSize::Letter, 1, QStringLiteral("na_letter_8.5x11in"), QStringLiteral("4"), QSizeF(792, 612)},
        {QPageSize::A4, 0, QStringLiteral("iso_a4_210x297mm"), QStringLiteral("3"), QSizeF(595, 842)},
        {-1, 0, QString(), QString(), QSizeF(595, 842)},
    };
    for (const Case& c : cases) {
        InDialog(
            document,
            [&](CPrintDialog* dialog) {
                dialog->PrinterBox()->setCurrentIndex(dialog->PrinterBox()->findText(TestQueue()));
                dialog->PaperBox()->setCurrentIndex(dialog->PaperBox()->findData(c.paper));
                dialog->OrientationBox()->setCurrentIndex(c.orientation);
            },
            true);
        EXPECT_EQ(Server()->LastJobAttribute(TestQueue(), "media"), c.media) << c.paper;
        EXPECT_EQ(Server()->LastJobAttribute(TestQueue(), "orientation-requested"), c.orientationRequested) << c.paper;
        const QSizeF sheet = PageSizes(Server()->OutputPath(TestQueue())).value(0);
        EXPECT_NEAR(sheet.width(), c.sheet.width(), 1) << c.paper;
        EXPECT_NEAR(sheet.height(), c.sheet.height(), 1) << c.paper;
    }
}

TEST_F(PrinterChoiceTest, TheDialogOffersThePrinterChosenLastWhileItExists)
{
    const QString second = QStringLiteral("OrvendSecond");
    ASSERT_TRUE(Server()->AddFileQueue(second));
    ASSERT_TRUE(Server()->MakeDefault(TestQueue(), {}));
    IDocument* document = Open(MakeTextPdf(ScratchDir("print-last") + QStringLiteral("/a.pdf"), NumberedTexts(1)));
    ASSERT_NE(document, nullptr);
    InDialog(
        document,
        [&](CPrintDialog* dialog) {
            EXPECT_EQ(dialog->PrinterBox()->currentText(), TestQueue()) << "the system's default comes first";
            dialog->PrinterBox()->setCurrentIndex(dialog->PrinterBox()->findText(second));
        },
        true);
    ASSERT_TRUE(Server()->WaitUntilIdle(second));
    // A run that the user cancels in the dialog leaves the remembered printer as it is.
    InDialog(
        document,
        [&](CPrintDialog* dialog) {
            EXPECT_EQ(dialog->PrinterBox()->currentText(), second);
            dialog->PrinterBox()->setCurrentIndex(dialog->PrinterBox()->findText(TestQueue()));
        },
        false);
    InDialog(
        document, [&](CPrintDialog* dialog) { EXPECT_EQ(dialog->PrinterBox()->currentText(), second); }, false);
    ASSERT_TRUE(Server()->RemoveQueue(second));
    InDialog(
        document,
        [&](CPrintDialog* dialog) {
            EXPECT_EQ(dialog->PrinterBox()->currentText(), TestQueue()) << "a printer that is gone is not offered";
        },
        false);
}

// A queue whose own paper is US Letter: "the printer's paper" is Letter in the preview, its scale
// and the job; a booklet shows its landscape sheets in the orientation box; the queue names the
// job's document after the document, not after the file of sheets.
TEST_F(PrinterChoiceTest, ThePrintersPaperIsTheQueuesOwnAndTheJobCarriesTheDocumentsName)
{
    const QString letter = QStringLiteral("OrvendLetter");
    ASSERT_TRUE(Server()->AddLetterFileQueue(letter)) << Server()->Error().toStdString();
    const QString path = MakeTextPdf(ScratchDir("print-letter") + QStringLiteral("/Quarterly report.pdf"), NumberedTexts(4));
    IDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    bool asked = false;
    WhenModal<CPrintDialog>(
        [&](CPrintDialog* dialog) {
            asked = true;
            QComboBox* printers = dialog->PrinterBox();
            // Typed into the box, which picks the printer of that name.
            printers->setFocus();
            QTest::keyClicks(printers, letter);
            ASSERT_EQ(printers->currentText().toStdString(), letter.toStdString());
            ASSERT_EQ(dialog->PaperBox()->currentData().toInt(), -1) << "the printer's paper";
            ASSERT_TRUE(orvend::test::WaitFor([&] { return dialog->PreviewIsCurrent(); }, "the preview"));
            // Letter pages fit Letter paper whole.
            EXPECT_EQ(dialog->ZoomLabel()->text().toStdString(), "100%");
            const QRect paper = dialog->Preview()->PaperRect();
            EXPECT_NEAR(double(paper.width()) / paper.height(), 612.0 / 792, 0.01);
            ChooseMode(dialog, PrintSizeMode::Booklet);
            EXPECT_EQ(dialog->OrientationBox()->currentIndex(), 1) << "landscape sheets";
            EXPECT_FALSE(dialog->OrientationBox()->isEnabled());
            ChooseMode(dialog, PrintSizeMode::Fit);
            EXPECT_EQ(dialog->OrientationBox()->currentIndex(), 0) << "the user's own choice again";
            EXPECT_TRUE(dialog->OrientationBox()->isEnabled());
            ChooseMode(dialog, PrintSizeMode::Booklet);
            QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
        },
        [&] { PressCtrlP(document); });
    ASSERT_TRUE(asked);
    ASSERT_TRUE(Server()->WaitUntilIdle(letter));
    const QList<QSizeF> sheets = PageSizes(Server()->OutputPath(letter));
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_NEAR(sheets[0].width(), 792, 1);
    EXPECT_NEAR(sheets[0].height(), 612, 1);
    EXPECT_EQ(Server()->LastJobAttribute(letter, "document-name-supplied").toStdString(), "Quarterly report.pdf");
    EXPECT_EQ(Server()->LastJobAttribute(letter, "job-name").toStdString(), "Quarterly report.pdf");
}
