// The invoice assistant's tools as a user reaches them in the real main window: OFD invoices in
// the preview and the merged PDF, the title manager, "检查发票" and "管理类别".
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/PageTexts.h"
#include "contracts/CommandIds.h"
#include "invoice/InvoiceAssistantDlg.h"
#include "invoice/InvoiceExportDlg.h"
#include "invoice/InvoiceImportWnd.h"
#include "invoice/InvoiceListWnd.h"
#include "invoice/InvoicePreviewWnd.h"
#include "invoice/ReimbCategoryDlg.h"
#include "invoice/ReimbCategoryManagerDlg.h"
#include "invoice/ReimbListWnd.h"
#include "invoice/Reimbursement.h"
#include "invoice/TitleManagerDlg.h"
#include "mainframe/MainFrame.h"
#include "common/MainFrameTestSupport.h"
#include "services/LangService.h"
#include "tests/invoice/support/InvoiceFixtures.h"
#include "tests/invoice/support/InvoiceUiSupport.h"

namespace orvend::test {
namespace {

// Share of pixels darker than mid grey in a part of an image.
double DarkShare(const QImage& image, const QRect& part)
{
    // Clipping to the image first lets a caller pass a rectangle that sticks out over the edge.
    // Without an overlap the area is empty, the loops do not run, and the result is 0 instead of a
    // division by zero.
    const QRect area = part.intersected(image.rect());
    int dark = 0;
    // QRect::bottom() and right() are the last pixels inside the rectangle, so both loops run up
    // to and including them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    // The cast to double comes before the division, as whole-number division would give 0 for
    // nearly every picture. A 10 x 10 area with 3 dark pixels gives 0.03.
    return area.isEmpty() ? 0 : double(dark) / (area.width() * area.height());
}

// Whether the row's frame on its left edge is drawn red (the check's mark).
bool RedEdge(const QImage& image, const QRect& row)
{
    // Up to four columns around the edge are tried, at the row's middle height only. A row that
    // starts at x = 0 has its range cut to columns 0 to 2, so that no pixel outside the image is
    // read.
    for (int x = std::max(0, row.left() - 1); x <= row.left() + 2; ++x) {
        const QColor colour = image.pixelColor(x, row.center().y());
        // Strong red alone is not enough, since white has it too: (255, 255, 255) fails on green
        // and blue, while (230, 60, 60) passes.
        if (colour.red() > 200 && colour.green() < 140 && colour.blue() < 140)
            return true;
    }
    return false;
}

// Types text (Chinese too) as key events, one character each.
void Type(QWidget* widget, const QString& text)
{
    // The key code carries no meaning here; the text given with the event is what an edit field
    // inserts. Each QChar is one UTF-16 unit, so a character outside the basic plane would arrive
    // as two separate events.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Holds the steps the tests share: making a scratch folder, importing it through the real window
// and running the check. Each test passes its own folder name, so that the files of one are not
// imported by another.
class InvoiceToolsTest : public mainframe_test::CRunningProgram {
protected:
    // The pickers and the path chooser are set through static functions and would outlast the test
    // that set them. They are emptied here so that the next test does not get this one's folder or
    // path.
    void TearDown() override
    {
        CInvoiceImportWnd::SetPickers({}, {});
        CInvoiceExportDlg::SetPathChooser({});
        mainframe_test::CRunningProgram::TearDown();
    }

    // The path is made absolute because tests compare it with the paths the listed invoices
    // report. An existing folder is fine for mkpath. A failure is recorded with EXPECT, as gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    QString Folder(const QString& name)
    {
        const QString folder = QFileInfo(mainframe_test::ScratchPath(name)).absoluteFilePath();
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }

    // The tool pane's "发票助手", then a folder imported through the empty state's drop-down.
    CInvoiceAssistantDlg* ImportFolder(const QString& folder)
    {
        ClickTab(cmd::kTabTools);
        ClickToolPane(cmd::kInvoiceAssistant);
        auto* window = Frame()->findChild<CInvoiceImportWnd*>(QStringLiteral("InvoiceAssistant"));
        // The caller gets null when the window did not open and must assert on it before using the
        // result.
        if (!window)
            return nullptr;
        CInvoiceAssistantDlg* assistant = window->Assistant();
        // The second picker stands in for the folder dialog. The folder is captured by value,
        // because the picker stays set after this function has returned.
        CInvoiceImportWnd::SetPickers({}, [folder] { return folder; });
        PickFromNextPopup({LangText(66003)});
        QToolButton* import = window->EmptyImportButton();
        // Three pixels from the right edge is the arrow part of the button, which opens the
        // drop-down; a click in the middle would hit the button's main part.
        QTest::mouseClick(import, Qt::LeftButton, Qt::NoModifier, QPoint(import->width() - 3, import->height() / 2));
        // First wait until the import has begun, or has already finished and left rows. Waiting
        // only for "not importing" could succeed at once, before the import had started.
        EXPECT_TRUE(WaitFor([&] { return assistant->IsImporting() || !assistant->List()->All().empty(); }));
        EXPECT_TRUE(WaitFor([&] { return !assistant->IsImporting(); }, 240000));
        ProcessEvents(50);
        // The import report is closed if there is one, so that it does not stay in the way of the
        // clicks that follow.
        if (QWidget* report = assistant->findChild<QWidget*>(QStringLiteral("InvoiceImportReport")))
            QTest::keyClick(report, Qt::Key_Return);
        return assistant;
    }

    // Clicks "检查发票" and returns the text of the report it shows (closed with Enter).
    QString RunCheck(CInvoiceAssistantDlg* assistant)
    {
        QString text;
        // The answer is arranged before the click, because the click does not return while a modal
        // box is open. If no message box appears, the text stays empty and the callers'
        // comparisons fail.
        AnswerNextModal([&text](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text = box->text();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        QTest::mouseClick(assistant->CheckButton(), Qt::LeftButton);
        ProcessEvents(20);
        return text;
    }
};

TEST_F(InvoiceToolsTest, OfdInvoicesArePreviewedAndMergedInOrder)
{
    const QString folder = Folder(QStringLiteral("ofd-invoices"));
    // A temporary folder of this test's own, to see that the converter's files go.
    const QString temporary = Folder(QStringLiteral("ofd-temporary"));
    // qgetenv gives an empty array for an unset variable, which is how the end of the test decides
    // between unsetting TMPDIR and putting the old value back.
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    // The OFD lies between two PDFs by name, so that a page put first or last in the merged file
    // would show. The samples 0, 2 and 4 have to differ in their invoice numbers for the page
    // check at the end to mean anything.
    ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath("a.pdf"), SampleInvoice(0)));
    ASSERT_TRUE(WriteInvoiceOfd(QDir(folder).filePath("b.ofd"), SampleInvoice(2)));
    ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath("c.pdf"), SampleInvoice(4)));
    CInvoiceAssistantDlg* assistant = ImportFolder(folder);
    ASSERT_NE(assistant, nullptr);
    const auto all = assistant->List()->All();
    ASSERT_EQ(all.size(), 3u);
    const QString ofd = QDir(folder).filePath("b.ofd");
    // Everything below takes index 1 to be the OFD, so the test stops here if the list has another
    // order.
    ASSERT_EQ(all[1]->GetPath(), ofd);

    // The OFD's page is rendered (its printed number line is dark ink at the top right), not
    // left to the "no preview" placeholder.
    const QImage page = assistant->Cache().FindPage(ofd);
    ASSERT_FALSE(page.isNull());
    // The area is the right 30% of the top 20% of the page. For a page of 1000 x 600 pixels that
    // is 300 x 120 = 36000 pixels, of which more than 72 must be dark.
    EXPECT_GT(DarkShare(page, QRect(page.width() * 7 / 10, 0, page.width() * 3 / 10, page.height() / 5)), 0.002);

    // Checked alone, the preview shows that page: the same ink in the top band of its frame.
    CInvoiceListWnd* list = assistant->ListWnd();
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->CheckBoxRect(1).center());
    ProcessEvents(20);
    CInvoicePreviewWnd* preview = assistant->Preview();
    ASSERT_EQ(preview->ShownPaths(), QStringList{ofd});
    const QImage shown = preview->grab().toImage();
    // The page's frame starts 20 pixels in from the left and the top, with the same margin on the
    // right: a preview 640 wide has a frame of 600.
    const int frameWidth = preview->width() - 40;
    // The height keeps the page's proportions. Multiplying comes first because these are whole
    // numbers: 600 * 800 / 1200 is 400, whereas 800 / 1200 alone would already be 0.
    const int frameHeight = frameWidth * page.height() / page.width();
    EXPECT_GT(DarkShare(shown, QRect(20 + frameWidth * 7 / 10, 20, frameWidth * 3 / 10, frameHeight / 5)), 0.002);
    // The middle half of the frame, from 40% to 60% of its height, must not hold a single dark
    // pixel. Comparing with exactly 0.0 is sound, as a count of 0 divided by the area gives
    // precisely that.
    EXPECT_EQ(DarkShare(shown, QRect(20 + frameWidth / 4, 20 + frameHeight * 2 / 5, frameWidth / 2, frameHeight / 5)), 0.0)
        << "the placeholder text is drawn in the middle";
    // A second click on the same box takes the check off again, so that the export below is not
    // started with the OFD alone checked.
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->CheckBoxRect(1).center());

    // One merged PDF: three pages, the OFD's in its place.
    const QString merged = QDir(folder).filePath("../ofd-merged");
    // The chooser ignores the format and the suggested name and returns the fixed folder. Emptying
    // it is left to TearDown.
    CInvoiceExportDlg::SetPathChooser([merged](CInvoiceExportDlg::Format, const QString&) { return merged; });
    AnswerNextModal([](QWidget* dialog) {
        auto* box = dialog->findChild<QComboBox*>();
        box->setFocus();
        // The enum value serves as the entry's index in the combo box: starting at entry 0, each
        // Down moves one entry further, so Merged presses end on that entry.
        for (int i = 0; i < CInvoiceExportDlg::Merged; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Return);
    });
    // The export's report is read and closed, so that the test goes on.
    QString failure, success;
    QTimer closer;
    // A repeating timer is used because the report appears only after the export dialog has been
    // answered. It goes on firing inside a modal box's own event loop, and the cast to QMessageBox
    // makes it leave the export dialog alone.
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&failure, &success] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            (box->icon() == QMessageBox::Information ? success : failure) = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    closer.start();
    // Both the menu choice and the dialog's answer must be in place before this click, which sets
    // off the menu, the dialog and the report one after the other.
    PickFromNextPopup({LangText(66051)});
    QTest::mouseClick(assistant->ExportButton(), Qt::LeftButton);
    // The timer is still running during this short wait, so a report that comes late is closed as
    // well.
    ProcessEvents(50);
    closer.stop();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(success, LangText(66085).arg(1).arg(QDir::toNativeSeparators(merged)));
    const QStringList pdfs = QDir(merged).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QStringList pages = PageTexts(QDir(merged).filePath(pdfs[0]));
    ASSERT_EQ(pages.size(), 3);
    // The order counts, not just the presence: page i must carry the number of the invoice listed
    // at i, so the OFD's number has to be on the second page.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pages[i].contains(all[static_cast<size_t>(i)]->GetInvoiceNumber())) << i << pages[i].toStdString();
    // The converter's temporary PDFs are gone.
    EXPECT_EQ(QDir::tempPath(), temporary);
    // The comparison of tempPath just above keeps this from passing for the wrong reason, namely
    // Qt using some other folder. Hidden entries and subfolders count as leftovers too.
    EXPECT_TRUE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    if (oldTemporary.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemporary);
}

TEST_F(InvoiceToolsTest, TitleManagerAddsTitlesAndChoosesABuyerNamedAll)
{
    const QString folder = Folder(QStringLiteral("title-invoices"));
    // This buyer's name equals the text of the filter's "all" entry. A filter that told the two
    // apart by their text would show both invoices instead of one.
    InvoiceSpec named = SampleInvoice(0);
    named.buyer = LangText(66048);  // a buyer literally named "全部"
    ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath("a.pdf"), named));
    ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath("b.pdf"), SampleInvoice(1)));
    CInvoiceAssistantDlg* assistant = ImportFolder(folder);
    ASSERT_NE(assistant, nullptr);
    ASSERT_EQ(assistant->List()->All().size(), 2u);

    const QString added = QStringLiteral("丙有限公司");
    QStringList listed;
    // The handler may capture by reference because it runs during the click below, while these
    // locals still exist. An ASSERT that fails inside it leaves only the handler, not the test.
    AnswerNextModal([&](QWidget* modal) {
        auto* manager = qobject_cast<CTitleManagerDlg*>(modal);
        ASSERT_NE(manager, nullptr);
        Type(manager->NewTitleEdit(), added);
        QTest::keyClick(manager->NewTitleEdit(), Qt::Key_Return);
        // A title offered already cannot be added twice.
        Type(manager->NewTitleEdit(), added);
        EXPECT_FALSE(manager->AddButton()->isEnabled());
        manager->NewTitleEdit()->clear();
        for (int i = 0; i < manager->Titles()->count(); ++i)
            listed << manager->Titles()->item(i)->text();
        // The buyer named "全部" is chosen with the keyboard.
        manager->Titles()->setFocus();
        // The rows are the two buyers in the order of their invoices, then the added title, so row
        // 0 is the buyer named "全部".
        manager->Titles()->setCurrentRow(0);
        EXPECT_FALSE(manager->DeleteButton()->isEnabled()) << "a buyer's title stays while its invoices are listed";
        QTest::keyClick(manager->Titles(), Qt::Key_Return);
    });
    PickFromNextPopup({LangText(66900)});
    QTest::mouseClick(assistant->TitleButton(), Qt::LeftButton);
    ProcessEvents(20);
    EXPECT_EQ(listed, (QStringList{named.buyer, SampleInvoice(1).buyer, added}));
    // FiltersAll has to be asked separately, as the button's text alone cannot tell this buyer
    // from the entry for all invoices.
    EXPECT_FALSE(assistant->List()->FiltersAll());
    EXPECT_EQ(assistant->List()->TitleFilter(), named.buyer);
    ASSERT_EQ(assistant->List()->Visible().size(), 1u);
    EXPECT_EQ(assistant->List()->Visible()[0]->GetBuyerName(), named.buyer);
    EXPECT_EQ(assistant->TitleButton()->text(), named.buyer);

    // The added title is offered by the filter; its buyer has no invoice listed yet.
    PickFromNextPopup({added});
    QTest::mouseClick(assistant->TitleButton(), Qt::LeftButton);
    ProcessEvents(20);
    EXPECT_EQ(assistant->List()->TitleFilter(), added);
    EXPECT_TRUE(assistant->List()->Visible().empty());

    // Deleting the title that filters the list shows every invoice again.
    AnswerNextModal([&](QWidget* modal) {
        auto* manager = qobject_cast<CTitleManagerDlg*>(modal);
        ASSERT_NE(manager, nullptr);
        // Row 2 is the added title. It has no invoice in the list, so unlike the buyer's title in
        // row 0 it can be deleted, which leaves two rows.
        manager->Titles()->setCurrentRow(2);
        QTest::mouseClick(manager->DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(manager->Titles()->count(), 2);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    PickFromNextPopup({LangText(66900)});
    QTest::mouseClick(assistant->TitleButton(), Qt::LeftButton);
    ProcessEvents(20);
    EXPECT_TRUE(assistant->List()->FiltersAll());
    EXPECT_EQ(assistant->List()->Visible().size(), 2u);
    EXPECT_EQ(assistant->TitleButton()->text(), LangText(66047));
}

TEST_F(InvoiceToolsTest, CheckInvoicesReportsAndMarksTheRowsConcerned)
{
    const QString folder = Folder(QStringLiteral("check-invoices"));
    // Six invoices, one for each row of the table of cases below.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath(QStringLiteral("%1.pdf").arg(i)), SampleInvoice(i)));
    CInvoiceAssistantDlg* assistant = ImportFolder(folder);
    ASSERT_NE(assistant, nullptr);
    const auto all = assistant->List()->All();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_TRUE(assistant->CheckButton()->isVisible());
    EXPECT_EQ(RunCheck(assistant), LangText(66905).arg(6));
    // The row has no red edge while nothing is wrong, so red found later comes from the second
    // check and not from the normal drawing.
    EXPECT_FALSE(RedEdge(assistant->ListWnd()->grab().toImage(), assistant->ListWnd()->RowRect(0)));

    // From here each row gets one defect of its own. The items stay in the list although the file
    // behind the first is gone.
    ASSERT_TRUE(QFile::remove(all[0]->GetPath()));
    QFile changed(all[1]->GetPath());
    ASSERT_TRUE(changed.open(QIODevice::Append));
    // The file remains in place but its content and length are no longer those that were imported.
    // A line starting with % is a comment in PDF.
    changed.write("\n% changed\n");
    changed.close();
    all[2]->Set(InvoiceField::Total, QStringLiteral("12,3x"));
    all[3]->Set(InvoiceField::SellerName, QString());
    // Code and number are both copied from row 5, which makes rows 4 and 5 the same invoice twice.
    // Row 5 is not touched itself, yet it is expected to be reported as well.
    all[4]->Set(InvoiceField::Code, all[5]->Get(InvoiceField::Code));
    all[4]->Set(InvoiceField::Number, all[5]->GetInvoiceNumber());

    const QString report = RunCheck(assistant);
    // Both figures are 6: all six invoices were checked, and each of them has a problem now.
    EXPECT_TRUE(report.startsWith(LangText(66906).arg(6).arg(6))) << report.toStdString();
    const struct {
        size_t row;
        QString problem;
    } cases[] = {{0, LangText(66907)},
                 {1, LangText(66908)},
                 {2, LangText(66910).arg(LangText(66038), QStringLiteral("12,3x"))},
                 {3, LangText(66911).arg(LangText(66034))},
                 {4, LangText(66909)},
                 {5, LangText(66909)}};
    CInvoiceListWnd* list = assistant->ListWnd();
    // At least the first row must be fully visible. Otherwise the loop below could skip its look
    // at the red edge for every row and still pass.
    ASSERT_LT(list->RowRect(0).bottom(), list->height());
    const QImage rows = list->grab().toImage();
    for (const auto& c : cases) {
        // The whole list is compared, so a second, unexpected problem on a row fails the test too.
        EXPECT_EQ(all[c.row]->Problems(), QStringList{c.problem}) << c.row;
        EXPECT_TRUE(report.contains(c.problem)) << c.row;
        const QRect row = list->RowRect(static_cast<int>(c.row));
        // Rows below the window's lower edge are not in the grabbed picture, so only their
        // problems are compared, not their edges.
        if (row.bottom() < list->height()) {
            EXPECT_TRUE(RedEdge(rows, row)) << c.row;
        }
    }

    // Mended and checked again: the marks go.
    all[2]->Set(InvoiceField::Total, QStringLiteral("12.30"));
    // Reporting the edit already clears the item's problems, before any new check. The check
    // afterwards must then find nothing wrong with the new amount.
    assistant->List()->NotifyEdited(all[2]);
    EXPECT_TRUE(all[2]->Problems().isEmpty());
    RunCheck(assistant);
    EXPECT_TRUE(all[2]->Problems().isEmpty());
    EXPECT_FALSE(RedEdge(list->grab().toImage(), list->RowRect(2)));
    // The first invoice's file is still missing, so the repeated check has to keep its problem
    // while row 2 stays clear.
    EXPECT_FALSE(all[0]->Problems().isEmpty());
}

// A QR code that says another total than the page: the page's total is listed, and the check
// names the field.
TEST_F(InvoiceToolsTest, AQrCodeThatDisagreesIsNamedByTheCheck)
{
    const QString folder = Folder(QStringLiteral("qr-disagrees"));
    InvoiceSpec spec = SampleInvoice(1);  // fully digital: the code carries the total
    // Only the amount in the code is changed; spec.total, which is printed on the page, stays as
    // it was. The two sources therefore disagree in this one field.
    spec.qrMoney = QStringLiteral("1.00");
    ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath(QStringLiteral("0.pdf")), spec));
    CInvoiceAssistantDlg* assistant = ImportFolder(folder);
    ASSERT_NE(assistant, nullptr);
    ASSERT_EQ(assistant->List()->All().size(), 1u);
    const InvoicePtr item = assistant->List()->All()[0];
    EXPECT_EQ(item->GetTotal(), spec.total);
    const QString report = RunCheck(assistant);
    EXPECT_EQ(item->Problems(), QStringList{LangText(66914).arg(LangText(66038))}) << report.toStdString();
}

TEST_F(InvoiceToolsTest, ManageCategoriesAddsRenamesDeletesAndJumps)
{
    const QString folder = Folder(QStringLiteral("category-invoices"));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath(QStringLiteral("%1.pdf").arg(i)), SampleInvoice(i)));
    CInvoiceAssistantDlg* assistant = ImportFolder(folder);
    ASSERT_NE(assistant, nullptr);
    // The button for categories and the one for the check take turns: the first is visible only
    // after the mode button has been clicked, the second only before.
    EXPECT_FALSE(assistant->CategoriesButton()->isVisible());
    QTest::mouseClick(assistant->ModeButton(), Qt::LeftButton);
    ASSERT_TRUE(assistant->CategoriesButton()->isVisible());
    EXPECT_FALSE(assistant->CheckButton()->isVisible());
    CReimbursement* claim = assistant->Claim();
    // The counts and the summary are copied now, because the dialog changes the claim's own
    // categories.
    const size_t before = claim->Categories().size();
    const int catering = 7;
    const size_t cateringInvoices = claim->Categories()[catering].invoices.size();
    // Without an invoice in this category, the later check that its invoices move to the first one
    // would prove nothing.
    ASSERT_GT(cateringInvoices, 0u);
    const size_t firstInvoices = claim->Categories()[0].invoices.size();
    const QString taken = claim->Categories()[1].summary;

    // Builds the answer for one category form. The returned handler runs later, so it captures the
    // texts by value; the error pointer must point to something that is still alive then.
    auto fillForm = [](const QString& summary, const QString& department, QString* error) {
        return [=](QWidget* modal) {
            auto* form = qobject_cast<CReimbCategoryDlg*>(modal);
            ASSERT_NE(form, nullptr);
            // Selecting everything first makes the typed text replace what the field holds, which
            // matters when a category is renamed.
            form->SummaryEdit()->selectAll();
            Type(form->SummaryEdit(), summary);
            form->DepartmentEdit()->selectAll();
            Type(form->DepartmentEdit(), department);
            QTest::keyClick(form->SummaryEdit(), Qt::Key_Return);
            // A form still visible after Return has refused the input. Its error is copied and the
            // form closed with Escape; after an accepted input the caller's string stays empty.
            if (error && form->isVisible()) {
                *error = form->ErrorText();
                QTest::keyClick(form, Qt::Key_Escape);
            }
        };
    };
    QString takenError, renamedError;
    // Modals are nested here: this handler runs while the manager is open, and each form opened
    // from it needs its own answer, arranged immediately before the click that opens it.
    AnswerNextModal([&](QWidget* modal) {
        auto* manager = qobject_cast<CReimbCategoryManagerDlg*>(modal);
        ASSERT_NE(manager, nullptr);
        // Add a category; a name another category has is refused.
        AnswerNextModal(fillForm(taken, QStringLiteral("行政部"), &takenError));
        QTest::mouseClick(manager->AddButton(), Qt::LeftButton);
        AnswerNextModal(fillForm(QStringLiteral("会议费"), QStringLiteral("行政部"), nullptr));
        QTest::mouseClick(manager->AddButton(), Qt::LeftButton);
        // Rename the catering category.
        manager->Categories()->setCurrentRow(catering);
        AnswerNextModal(fillForm(QStringLiteral("招待费"), QStringLiteral("销售部"), &renamedError));
        QTest::mouseClick(manager->RenameButton(), Qt::LeftButton);
        // The first category cannot be deleted; another gives its invoices to the first.
        manager->Categories()->setCurrentRow(0);
        EXPECT_FALSE(manager->DeleteButton()->isEnabled());
        // Index 7 is still the renamed category, since the new one was added at the end.
        manager->Categories()->setCurrentRow(catering);
        QTest::mouseClick(manager->DeleteButton(), Qt::LeftButton);
        // One category was added and one deleted, so the count is back where it began; the refused
        // name added nothing.
        EXPECT_EQ(manager->Categories()->count(), static_cast<int>(before));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QToolButton* button = assistant->CategoriesButton();
    // Eight pixels from the left is the button's main part, which opens the manager. The click
    // near the right edge further down hits the arrow and opens the list instead.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    ProcessEvents(20);
    EXPECT_EQ(takenError, LangText(66094));
    EXPECT_TRUE(renamedError.isEmpty());
    const auto& categories = claim->Categories();
    ASSERT_EQ(categories.size(), before);
    EXPECT_EQ(categories.back().summary, QStringLiteral("会议费"));
    EXPECT_EQ(categories.back().department, QStringLiteral("行政部"));
    for (const ReimbCategory& category : categories)
        EXPECT_NE(category.summary, QStringLiteral("招待费")) << "the renamed category was deleted";
    EXPECT_EQ(categories[0].invoices.size(), firstInvoices + cateringInvoices);

    // The drop-down part lists the categories and jumps to the one picked.
    PickFromNextPopup({QStringLiteral("会议费")});
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - 4, button->height() / 2));
    ProcessEvents(20);
    CReimbListWnd* tree = assistant->ReimbWnd();
    // With the count unchanged, the new category is the last one, at index before - 1.
    EXPECT_EQ(tree->currentItem(), tree->CategoryRow(static_cast<int>(before) - 1));
    // The window is asked for its focus widget, which does not depend on the window being the
    // active one on the desktop.
    EXPECT_EQ(tree->window()->focusWidget(), tree);
}

// A real pointer drag of two checked rows: the picture follows the pointer with a badge counting
// the rows, and the drop below the last row moves both to the end.
TEST_F(InvoiceToolsTest, DraggedRowsShowTheirPictureAndMove)
{
    const QString folder = Folder(QStringLiteral("drag-invoices"));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath(QStringLiteral("%1.pdf").arg(i)), SampleInvoice(i)));
    CInvoiceAssistantDlg* assistant = ImportFolder(folder);
    ASSERT_NE(assistant, nullptr);
    const auto before = assistant->List()->All();
    ASSERT_EQ(before.size(), 4u);
    CInvoiceListWnd* list = assistant->ListWnd();
    // The last row must be visible, because the drop point is worked out from its lower edge.
    ASSERT_LT(list->RowRect(3).bottom(), list->height());
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->RowRect(0).center());
    QTest::mouseClick(list, Qt::LeftButton, Qt::ControlModifier, list->RowRect(1).center());
    ASSERT_EQ(assistant->List()->CheckedVisible().size(), 2u);

    // Sends a hand-made mouse event. "button" is the one that caused the event and "held" the ones
    // down afterwards: a move has no button of its own but the left one held, and a release has
    // nothing held any more.
    auto send = [list](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(list->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(list, &event);
    };
    const QPoint down = list->RowRect(1).center();
    const QPoint drop(down.x(), list->RowRect(3).bottom() + 2);
    send(QEvent::MouseButtonPress, down, Qt::LeftButton, Qt::LeftButton);
    // A first move of 12 pixels goes beyond Qt's usual start distance of 10, so that the press
    // turns into a drag before the pointer jumps to the drop point.
    send(QEvent::MouseMove, down + QPoint(0, 12), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(list->IsDragging());
    const QImage during = list->grab().toImage();
    const QPoint origin = list->DragImageOrigin();
    // The picture keeps its distance from the pointer: it starts 20 pixels left of and above the
    // grabbed row and moves as far as the pointer has. With rows 40 high from y = 0, row 1 has its
    // top at 40 and its centre at 59, the drop is at 161, and the picture's top is 40 - 20 + 102 =
    // 122.
    EXPECT_EQ(origin, list->RowRect(1).topLeft() - QPoint(20, 20) + (drop - down));
    // The violet ground at the picture's corner, the badge's red just inside it.
    const QColor ground = during.pixelColor(origin + QPoint(60, 6));
    // Much blue with limited green excludes a white list background, whose green would be 255.
    EXPECT_GT(ground.blue(), 230);
    EXPECT_LT(ground.green(), 190);
    const QColor badge = during.pixelColor(origin + QPoint(27, 27));
    EXPECT_GT(badge.red(), 230);
    EXPECT_LT(badge.green(), 150);
    send(QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(list->IsDragging());
    const auto after = assistant->List()->All();
    // Row 1 was grabbed, but the checked row 0 goes with it. The moved pair keeps its order, and
    // so do the two rows left behind.
    EXPECT_EQ(after, (std::vector<InvoicePtr>{before[2], before[3], before[0], before[1]}));
}

}  // namespace
}  // namespace orvend::test
