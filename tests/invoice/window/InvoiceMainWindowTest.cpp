// The invoice assistant as a user reaches it: the tool pane's button in the real main window,
// a folder of invoices imported, filtered, edited, grouped for a claim and exported through
// the real web service, as renamed copies and as one merged PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <map>

#include "common/PageTexts.h"
#include "contracts/CommandIds.h"
#include "home/StartPageWnd.h"
#include "home/StartToolTile.h"
#include "invoice/ExpenseCategory.h"
#include "invoice/InvoiceAssistantDlg.h"
#include "invoice/InvoiceDetailsDlg.h"
#include "invoice/InvoiceExportDlg.h"
#include "invoice/InvoiceImportWnd.h"
#include "invoice/InvoiceListWnd.h"
#include "invoice/InvoiceMoney.h"
#include "invoice/ReimbListWnd.h"
#include "invoice/Reimbursement.h"
#include "mainframe/MainFrame.h"
#include "services/LangService.h"
#include "uikit/DrawingHelpers.h"
#include "uikit/SkinButton.h"
#include "tests/invoice/support/InvoiceFixtures.h"
#include "tests/invoice/support/InvoiceUiSupport.h"
#include "common/MainFrameTestSupport.h"
#include "common/OnScreen.h"
#include "common/ServiceProcess.h"

namespace orvend::test {
namespace {

class InvoiceMainWindowTest : public mainframe_test::CRunningProgram {
protected:
    void TearDown() override
    {
        CInvoiceImportWnd::SetPickers({}, {});
        CInvoiceExportDlg::SetPathChooser({});
        mainframe_test::CRunningProgram::TearDown();
    }

    // The Tools tab's Invoice Assistant clicked: its window, once shown.
    CInvoiceImportWnd* OpenAssistantWindow()
    {
        ClickTab(cmd::kTabTools);
        ClickToolPane(cmd::kInvoiceAssistant);
        auto* window = Frame()->findChild<CInvoiceImportWnd*>(QStringLiteral("InvoiceAssistant"));
        if (window) {
            EXPECT_TRUE(WaitFor([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        }
        return window;
    }

    // Runs one export of all invoices in the given format into target.
    void Export(CInvoiceAssistantDlg* assistant, int format, const QString& target)
    {
        CInvoiceExportDlg::SetPathChooser([target](CInvoiceExportDlg::Format, const QString&) { return target; });
        AnswerNextModal([format](QWidget* dialog) {
            auto* box = dialog->findChild<QComboBox*>();
            box->setFocus();
            for (int i = 0; i < format; ++i)
                QTest::keyClick(box, Qt::Key_Down);
            // The chosen format and the merged file's name are seen whole.
            EXPECT_TRUE(WaitFor([box] { return box->width() >= box->sizeHint().width(); }, {}, std::chrono::seconds(5)))
                << box->width() << " < " << box->sizeHint().width();
            if (auto* name = dialog->findChild<QLineEdit*>(); name && name->isVisible()) {
                EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->text()) + 8) << name->text().toStdString();
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        PickFromNextPopup({LangText(66051)});
        QTest::mouseClick(assistant->ExportButton(), Qt::LeftButton);
        ProcessEvents(50);
        // A finished export says what it wrote, over the assistant.
        auto* report = assistant->findChild<QMessageBox*>(QStringLiteral("InvoiceExportReport"));
        ASSERT_TRUE(report && report->isVisible());
        EXPECT_EQ(report->icon(), QMessageBox::Information) << report->text().toStdString();
        report->close();
        ProcessEvents(20);
    }
};

QString ZipText(const QString& zip, const QString& member)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,zipfile;sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())"),
                  zip, member});
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The start page's "发票助手" tile opens the same assistant as the Tools tab's button.
TEST_F(InvoiceMainWindowTest, TheStartPagesTileOpensTheAssistant)
{
    Frame()->ShowHomePage(1);
    auto* page = qobject_cast<CStartPageWnd*>(Frame()->GetStartPage());
    ASSERT_NE(page, nullptr);
    CStartToolTile* tile = page->Tile(cmd::kInvoiceAssistant);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->isEnabled());
    EXPECT_EQ(Frame()->findChild<CInvoiceImportWnd*>(QStringLiteral("InvoiceAssistant")), nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);
    ProcessEvents(50);
    auto* window = Frame()->findChild<CInvoiceImportWnd*>(QStringLiteral("InvoiceAssistant"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
}

// On a 1600 x 1000 screen with a window manager the assistant opens whole on the screen, centred
// on the main window as far as the screen lets it.
TEST_F(InvoiceMainWindowTest, TheAssistantOpensOverTheMainWindowAndWholeOnTheScreen)
{
    if (HandedToAScreen())
        return;
    CInvoiceImportWnd* window = OpenAssistantWindow();
    ASSERT_NE(window, nullptr);
    const QRect screen = Frame()->screen()->availableGeometry();
    // The window manager frames the window once it is mapped.
    EXPECT_TRUE(WaitFor([&] { return window->frameGeometry().size() != window->size(); }, {}, std::chrono::seconds(10)));
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const QPoint owner = Frame()->frameGeometry().center();
    const auto clamped = [](int centre, int half, int low, int high) { return std::clamp(centre, low + half, std::max(low + half, high - half)); };
    EXPECT_NEAR(frame.center().x(), clamped(owner.x(), frame.width() / 2, screen.left(), screen.right()), 2);
    EXPECT_NEAR(frame.center().y(), clamped(owner.y(), frame.height() / 2, screen.top(), screen.bottom()), 2);
}

// The empty assistant's Import button keeps its text clear of its drop-down part's separator.
TEST_F(InvoiceMainWindowTest, TheImportButtonsTextStaysClearOfItsDropDownSeparator)
{
    LoadLanguage(15);
    ClickTab(cmd::kTabTools);
    ClickToolPane(cmd::kInvoiceAssistant);
    auto* window = Frame()->findChild<CInvoiceImportWnd*>(QStringLiteral("InvoiceAssistant"));
    ASSERT_NE(window, nullptr);
    QToolButton* import = window->EmptyImportButton();
    ASSERT_TRUE(WaitFor([import] { return import->isVisible(); }));
    const QImage shown = import->grab().toImage();
    // Light: the white text and the separator; the button's lilac ground has a green of 143.
    const auto light = [&shown](int x, int y) { return shown.pixelColor(x, y).green() > 200; };
    const int top = shown.height() / 4, bottom = shown.height() * 3 / 4;
    int separator = -1;
    for (int x = shown.width() - 1; x > shown.width() / 2 && separator < 0; --x) {
        bool whole = true;
        for (int y = top; y <= bottom && whole; ++y)
            whole = light(x, y);
        if (whole)
            separator = x;
    }
    ASSERT_GT(separator, 0) << "no separator drawn";
    int touching = 0;
    for (int x = separator - 6; x < separator; ++x)
        for (int y = top; y <= bottom; ++y)
            touching += light(x, y) ? 1 : 0;
    EXPECT_EQ(touching, 0) << "the text reaches the separator";
    FreeLanguage();
    SaveLanguageSetting(0);
}

// A drop-down's first item clicked with the real pointer, and the dialog it opens cancelled by its
// Cancel, away from the button: the button is drawn in its own colour, not hovered, before the
// pointer moves again.
void ExpectUnhoveredAfterItsMenusDialog(QToolButton* button, const QColor& normal)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (Debian package xdotool)";
    ASSERT_TRUE(WaitFor([button] { return button->isVisible() && button->window()->isActiveWindow(); }));
    const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    const auto clickAt = [](const QPoint& at) {
        return QStringList{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("1")};
    };
    // The menu and the dialog run their own event loops: they are answered from a timer, by runs of
    // xdotool that are not waited for, so that the program sees the pointer as it moves.
    enum { kMenu, kDialog, kDone } step = kMenu;
    QProcess xdotool;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (xdotool.state() != QProcess::NotRunning)
            return;
        if (step == kMenu) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed() || menu->actions().isEmpty())
                return;
            step = kDialog;
            xdotool.start(QStringLiteral("xdotool"), clickAt(menu->mapToGlobal(menu->actionGeometry(menu->actions().first()).center())));
        } else if (step == kDialog) {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->windowHandle()->isExposed() || !dialog->isActiveWindow())
                return;
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QAbstractButton* cancel = nullptr;
            for (QAbstractButton* candidate : buttons ? buttons->buttons() : QList<QAbstractButton*>())
                if (buttons->buttonRole(candidate) == QDialogButtonBox::RejectRole && candidate->isVisible())
                    cancel = candidate;
            if (!cancel)
                return;
            step = kDone;
            xdotool.start(QStringLiteral("xdotool"), clickAt(cancel->mapToGlobal(cancel->rect().center())));
        }
    });
    driver.start(20);
    // The drop-down part, at the button's right end.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                clickAt(button->mapToGlobal(QPoint(button->width() - 8, button->height() / 2)))),
              0);
    ASSERT_TRUE(WaitFor([&] { return step == kDone && !QApplication::activeModalWidget() && xdotool.state() == QProcess::NotRunning; }))
        << "the menu or its dialog never came, or the dialog never closed";
    driver.stop();
    ASSERT_FALSE(buttonOnScreen.contains(QCursor::pos())) << "the dialog's Cancel lay over the button";
    // The button's ground beside its text, as drawn now.
    const auto ground = [button] { return button->grab().toImage().pixelColor(8, button->height() / 2); };
    EXPECT_TRUE(WaitFor([&] { return ground() == normal; }, {}, std::chrono::seconds(10)))
        << "drawn " << ground().name().toStdString() << ", not " << normal.name().toStdString();
}

// The empty assistant's Import → Open files, the file picker cancelled.
TEST_F(InvoiceMainWindowTest, TheImportButtonIsNotHoveredOnceItsPickerIsCancelled)
{
    if (HandedToAScreen())
        return;
    CInvoiceImportWnd* window = OpenAssistantWindow();
    ASSERT_NE(window, nullptr);
    ExpectUnhoveredAfterItsMenusDialog(window->EmptyImportButton(), ColorFromColorRef(CSkinButton::kPrimaryBkNormal));
    EXPECT_TRUE(window->ShowsEmptyState());
}

// The list's Export → Export all, the export dialog cancelled.
TEST_F(InvoiceMainWindowTest, TheExportButtonIsNotHoveredOnceItsDialogIsCancelled)
{
    if (HandedToAScreen())
        return;
    const QString folder = QFileInfo(mainframe_test::ScratchPath(QStringLiteral("listed"))).absoluteFilePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath(QStringLiteral("0.pdf")), SampleInvoice(0)));
    CInvoiceImportWnd* window = OpenAssistantWindow();
    ASSERT_NE(window, nullptr);
    CInvoiceAssistantDlg* assistant = window->Assistant();
    CInvoiceImportWnd::SetPickers({}, [folder] { return folder; });
    ASSERT_GT(window->PickFolder(), 0);
    window->OpenAssistant();
    ASSERT_TRUE(WaitFor([&] { return assistant->List()->All().size() == 1u && !assistant->IsImporting(); }));
    ExpectUnhoveredAfterItsMenusDialog(assistant->ExportButton(), ColorFromColorRef(CSkinButton::kSecondaryBkNormal));
}

// In German the reimbursement list shows each category's department and the header whole.
TEST_F(InvoiceMainWindowTest, TheReimbursementListShowsTheDepartmentWholeInGerman)
{
    LoadLanguage(15);
    const QString folder = QFileInfo(mainframe_test::ScratchPath(QStringLiteral("claim"))).absoluteFilePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath(QStringLiteral("%1.pdf").arg(i)), SampleInvoice(i)));
    ClickTab(cmd::kTabTools);
    ClickToolPane(cmd::kInvoiceAssistant);
    auto* window = Frame()->findChild<CInvoiceImportWnd*>(QStringLiteral("InvoiceAssistant"));
    ASSERT_NE(window, nullptr);
    CInvoiceAssistantDlg* assistant = window->Assistant();
    CInvoiceImportWnd::SetPickers({}, [folder] { return folder; });
    PickFromNextPopup({LangText(66003)});
    QToolButton* import = window->EmptyImportButton();
    QTest::mouseClick(import, Qt::LeftButton, Qt::NoModifier, QPoint(import->width() - 3, import->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return assistant->List()->All().size() == 3u && !assistant->IsImporting(); }));
    ProcessEvents(50);
    if (auto* report = assistant->findChild<QMessageBox*>(QStringLiteral("InvoiceImportReport")); report && report->isVisible())
        QTest::keyClick(report, Qt::Key_Return);
    QTest::mouseClick(assistant->ModeButton(), Qt::LeftButton);
    CReimbListWnd* tree = assistant->ReimbWnd();
    ASSERT_TRUE(WaitFor([tree] { return tree->isVisible(); }));
    ProcessEvents(20);
    // As wide as the view itself measures its widest entry ("Nicht zugeordnet") and its header.
    const int department = tree->header()->sectionSize(1);
    const int needed = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(1);
    EXPECT_GE(department, needed);
    EXPECT_GE(department, tree->header()->sectionSizeHint(1));
    EXPECT_GT(needed, tree->fontMetrics().horizontalAdvance(tree->topLevelItem(0)->text(1)));
    FreeLanguage();
    SaveLanguageSetting(0);
}

TEST_F(InvoiceMainWindowTest, FolderImportFilterEditClaimAndExport)
{
    ServiceProcess service;
    ASSERT_TRUE(service.Start());
    qputenv("ORVEND_SERVICE_ADDRESS", QByteArray::fromStdString(service.Base()));

    // 26 invoices, two of them again under other names, a non-invoice and a protected invoice.
    const QString folder = QFileInfo(mainframe_test::ScratchPath(QStringLiteral("invoices"))).absoluteFilePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    std::map<QString, InvoiceSpec> byNumber;
    for (int i = 0; i < 26; ++i) {
        InvoiceSpec spec = SampleInvoice(i);
        byNumber[spec.number] = spec;
        ASSERT_TRUE(WriteInvoicePdf(QDir(folder).filePath(QStringLiteral("%1.pdf").arg(i, 2, 10, QLatin1Char('0'))), spec));
    }
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath("00.pdf"), QDir(folder).filePath("dup-a.pdf")));
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath("01.pdf"), QDir(folder).filePath("dup-b.PDF")));
    ASSERT_TRUE(WritePlainPdf(QDir(folder).filePath("notes.pdf"), QStringLiteral("会议纪要")));
    const QString protectedPath = QDir(folder).filePath("locked.pdf");
    ASSERT_TRUE(WriteProtectedCopy(QDir(folder).filePath("02.pdf"), protectedPath));
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath("sub.pdf")));  // a folder is no file
    QFile(QDir(folder).filePath("readme.txt")).open(QIODevice::WriteOnly);

    ClickTab(cmd::kTabTools);
    ClickToolPane(cmd::kInvoiceAssistant);
    auto* window = Frame()->findChild<CInvoiceImportWnd*>(QStringLiteral("InvoiceAssistant"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(window->ShowsEmptyState());
    CInvoiceAssistantDlg* assistant = window->Assistant();

    CInvoiceImportWnd::SetPickers({}, [folder] { return folder; });
    PickFromNextPopup({LangText(66003)});
    QToolButton* import = window->EmptyImportButton();
    QTest::mouseClick(import, Qt::LeftButton, Qt::NoModifier, QPoint(import->width() - 3, import->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return assistant->IsImporting() || !assistant->List()->All().empty(); }));
    ASSERT_TRUE(WaitFor([&] { return !assistant->IsImporting(); }, {}, std::chrono::minutes(4)));
    ProcessEvents(50);
    EXPECT_EQ(assistant->List()->All().size(), 26u);
    QStringList duplicates = assistant->LastDuplicates();
    duplicates.sort();
    EXPECT_EQ(duplicates, (QStringList{QDir(folder).filePath("dup-a.pdf"), QDir(folder).filePath("dup-b.PDF")}));
    EXPECT_EQ(assistant->LastNotInvoices(), QStringList{QDir(folder).filePath("notes.pdf")});
    EXPECT_EQ(assistant->LastProtected(), QStringList{protectedPath});
    auto* report = assistant->findChild<QMessageBox*>(QStringLiteral("InvoiceImportReport"));
    ASSERT_NE(report, nullptr);
    // The report names the files it left out as duplicates.
    for (const QString& duplicate : duplicates)
        EXPECT_TRUE(report->text().contains(duplicate)) << report->text().toStdString();
    QTest::keyClick(report, Qt::Key_Return);
    for (const InvoicePtr& item : assistant->List()->All()) {
        ASSERT_TRUE(byNumber.count(item->GetInvoiceNumber())) << item->GetPath().toStdString();
        const InvoiceSpec& spec = byNumber[item->GetInvoiceNumber()];
        EXPECT_EQ(item->Get(InvoiceField::SellerName), spec.seller);
        EXPECT_EQ(item->GetTotal(), spec.total);
    }

    // A picture of the filled window for a person to look at (ORVEND_INVOICE_SHOT names the file).
    if (!qEnvironmentVariableIsEmpty("ORVEND_INVOICE_SHOT"))
        window->grab().save(qEnvironmentVariable("ORVEND_INVOICE_SHOT"));

    // Filter by buyer through the title menu.
    const QString buyer = SampleInvoice(1).buyer;
    PickFromNextPopup({buyer});
    QTest::mouseClick(assistant->TitleButton(), Qt::LeftButton);
    const auto shown = assistant->List()->Visible();
    ASSERT_FALSE(shown.empty());
    for (const InvoicePtr& item : shown)
        EXPECT_EQ(item->GetBuyerName(), buyer);
    EXPECT_LT(shown.size(), 26u);

    // Edit the first shown invoice's total in its details.
    CInvoiceListWnd* list = assistant->ListWnd();
    const InvoicePtr edited = shown[0];
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->DetailsRect(0).center());
    // An amount no invoice can carry is refused with a message, and the dialog stays open.
    QStringList refusals;
    bool stayedOpen = false;
    AnswerNextModal([&refusals, &stayedOpen](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        QTimer refusalWatch;
        QObject::connect(&refusalWatch, &QTimer::timeout, [&refusals] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                refusals << box->text();
                box->accept();
            }
        });
        refusalWatch.start(20);
        for (const QString& wrong : {QStringLiteral("99999999999999999999999999999999999.99"),
                                     QStringLiteral("1000000000000.00"), QStringLiteral("12.345")}) {
            edit->selectAll();
            QTest::keyClicks(edit, wrong);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        refusalWatch.stop();
        stayedOpen = modal->isVisible();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("98765432.19"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::mouseClick(assistant->Details()->EditButton(InvoiceField::Total), Qt::LeftButton);
    EXPECT_EQ(refusals, QStringList(3, LangText(66915)));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(edited->GetTotal(), QStringLiteral("98765432.19"));
    // The list shows the amount as the details do, without separators of their own.
    EXPECT_EQ(list->Money(*edited), QStringLiteral("98765432.19"));
    byNumber[edited->GetInvoiceNumber()].total = QStringLiteral("98765432.19");
    assistant->Details()->close();
    PickFromNextPopup({LangText(66048)});
    QTest::mouseClick(assistant->TitleButton(), Qt::LeftButton);
    ASSERT_EQ(assistant->List()->Visible().size(), 26u);

    // The claim: every category's sum exact in cents, before and after a move.
    QTest::mouseClick(assistant->ModeButton(), Qt::LeftButton);
    CReimbListWnd* tree = assistant->ReimbWnd();
    ASSERT_TRUE(tree->isVisible());
    auto expectSums = [&](const std::map<QString, int>& moved) {
        std::map<int, qint64> sums;
        for (const auto& [number, spec] : byNumber) {
            qint64 cents = 0;
            ASSERT_TRUE(invoice_money::ParseCents(spec.total, &cents));
            const auto at = moved.find(number);
            sums[at != moved.end() ? at->second : GetExpenseCategoryIndex(spec.item)] += cents;
        }
        for (const auto& [category, cents] : sums)
            EXPECT_EQ(tree->AmountText(category), LangText(66056).arg(invoice_money::LocaleCents(cents))) << category;
    };
    expectSums({});
    const int catering = 7, transport = 6;
    QTreeWidgetItem* cateringRow = tree->CategoryRow(catering);
    cateringRow->setExpanded(true);
    ASSERT_GT(cateringRow->childCount(), 0);
    const QString movedNumber = assistant->Claim()->Categories()[catering].invoices[0]->GetInvoiceNumber();
    const QPoint at = tree->visualItemRect(cateringRow->child(0)).center();
    PickFromNextPopup({LangText(66058), ExpenseCategoryName(transport)});
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    ProcessEvents(20);
    expectSums({{movedNumber, transport}});
    QTest::mouseClick(assistant->ModeButton(), Qt::LeftButton);

    // Spreadsheet through the service, read back.
    const QString sheet = QDir(folder).filePath("../invoices.xlsx");
    Export(assistant, CInvoiceExportDlg::Sheet, sheet);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(sheet); }));
    // The service writes the sheet row by row, its texts inline in the cells.
    const QString cells = ZipText(sheet, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const InvoicePtr& item : assistant->List()->All())
        EXPECT_TRUE(cells.contains(QStringLiteral("<t>%1</t>").arg(item->GetInvoiceNumber())))
            << item->GetInvoiceNumber().toStdString();
    // Amounts are numbers with two decimals, not text.
    EXPECT_FALSE(cells.contains(QStringLiteral("<t>98765432.19</t>")));
    EXPECT_TRUE(cells.contains(QStringLiteral("<v>98765432.19</v>")));

    // Renamed copies.
    const QString copies = QDir(folder).filePath("../copies");
    Export(assistant, CInvoiceExportDlg::Copies, copies);
    const QStringList copied = QDir(copies).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(copied.size(), 26);
    for (const InvoicePtr& item : assistant->List()->All()) {
        const QString name = item->Get(InvoiceField::IssueDate) + " - " + item->GetInvoiceNumber() + " - \uFFE5" +
                             item->GetTotal() + ".pdf";
        EXPECT_TRUE(copied.contains(name)) << name.toStdString();
    }

    // One merged PDF: a page per invoice, in list order.
    const QString merged = QDir(folder).filePath("../merged");
    Export(assistant, CInvoiceExportDlg::Merged, merged);
    const QStringList pdfs = QDir(merged).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QStringList pages = PageTexts(QDir(merged).filePath(pdfs[0]));
    ASSERT_EQ(pages.size(), 26);
    for (int i = 0; i < 26; ++i)
        EXPECT_TRUE(pages[i].contains(assistant->List()->All()[static_cast<size_t>(i)]->GetInvoiceNumber())) << i;

    // A failed export warns over the assistant's window, the window it belongs to for the window
    // manager, which brings that window back to the front when the warning closes.
    QFile blocker(QDir(folder).filePath("../blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CInvoiceExportDlg::SetPathChooser([&blocker](CInvoiceExportDlg::Format, const QString&) {
        return blocker.fileName() + QStringLiteral("/inside");  // a folder under a file cannot be made
    });
    AnswerNextModal([](QWidget* dialog) { QTest::keyClick(dialog->findChild<QComboBox*>(), Qt::Key_Return); });
    PickFromNextPopup({LangText(66051)});
    QTest::mouseClick(assistant->ExportButton(), Qt::LeftButton);
    QMessageBox* warning = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (warning = assistant->findChild<QMessageBox*>(QStringLiteral("InvoiceExportReport"))); }));
    EXPECT_EQ(warning->icon(), QMessageBox::Warning) << warning->text().toStdString();
    EXPECT_EQ(warning->parent(), assistant);
    ASSERT_NE(warning->windowHandle(), nullptr);
    EXPECT_EQ(warning->windowHandle()->transientParent(), assistant->window()->windowHandle());
    QTest::keyClick(warning, Qt::Key_Return);

    // Clearing a list that holds the user's edits asks first; No keeps it.
    AnswerNextModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), LangText(66916));
        box->button(QMessageBox::No)->click();
    });
    QTest::mouseClick(assistant->ClearButton(), Qt::LeftButton);
    EXPECT_EQ(assistant->List()->All().size(), 26u);
    AnswerNextModal([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); });
    QTest::mouseClick(assistant->ClearButton(), Qt::LeftButton);
    EXPECT_TRUE(assistant->List()->All().empty());
}

}  // namespace
}  // namespace orvend::test
