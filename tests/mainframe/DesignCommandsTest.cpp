// Page design through the real main window: each element added from its menu on the Edit tab,
// previewed, updated and removed on a 40-page document, and every dialog cancelled after changing
// everything leaves the document as it was.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QtTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "common/MainFrameTestSupport.h"
#include "contracts/CommandIds.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewReadAhead.h"
#include "document/view/ZoomLadder.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageDesign.h"
#include "engine/IPD_RenderContext.h"
#include "engine/IPD_TextPage.h"
#include "engine/IPD_Viewer.h"
#include "engine/PDSDK.h"
#include "engine/design/DesignTokens.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "pages/BackgroundDlg.h"
#include "uikit/IconButton.h"
#include "pages/BatesDlg.h"
#include "pages/DesignPreviewWnd.h"
#include "pages/HeaderFooterDlg.h"
#include "pages/PageRangeDlg.h"
#include "pages/WatermarkDlg.h"
#include "uikit/IconTextButton.h"
#include "uikit/OrvEdt_Slider.h"
#include "uikit/OwnCaptionDialog.h"
#include "uikit/PageNavPane.h"

using namespace mainframe_test;

namespace {

constexpr int kPages = 40;
// The tool-pane menu of each element with its Add command.
constexpr unsigned kAddMenus[][2] = {{cmd::kWatermarkMenu, cmd::kWatermarkAdd},
                                     {cmd::kBackgroundMenu, cmd::kBackgroundAdd},
                                     {cmd::kHeaderFooterMenu, cmd::kHeaderFooterAdd},
                                     {cmd::kBatesMenu, cmd::kBatesAdd}};

// Pages are drawn at this resolution by the engine and by `mutool draw` for comparison.
constexpr int kDpi = 72;
// A pixel differs when one of its channels is more than this apart (glyph edges are anti-aliased a
// little differently by the two drawings).
constexpr int kChannelTolerance = 48;

// The share of pixels of a and b (same size, RGB32) with a channel more than kChannelTolerance
// apart; 1 when the sizes differ.
double DifferingShare(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int apart = std::max({std::abs(qRed(left[x]) - qRed(right[x])),
                                        std::abs(qGreen(left[x]) - qGreen(right[x])),
                                        std::abs(qBlue(left[x]) - qBlue(right[x]))});
            differing += apart > kChannelTolerance ? 1 : 0;
        }
    }
    return double(differing) / (qint64(a.width()) * a.height());
}

// The share of differing pixels within the band of rows top to bottom (fractions of the height).
double DifferingShareInBand(const QImage& a, const QImage& b, double top, double bottom)
{
    const QRect band(0, int(a.height() * top), a.width(), int(a.height() * (bottom - top)));
    return DifferingShare(a.copy(band), b.copy(band));
}

// Pages (from 1) of the file drawn by `mutool draw -r kDpi`, in the order asked; null images for
// pages it did not draw.
QList<QImage> DrawWithMutool(const QString& pdf, const QList<int>& pages, const QString& folder, double dpi = kDpi)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList list;
    for (int page : pages)
        list << QString::number(page);
    QProcess draw;
    draw.start(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                          QString::number(dpi), QStringLiteral("-o"), folder + QStringLiteral("/page%d.png"),
                                          pdf, list.join(QLatin1Char(','))});
    draw.waitForFinished(60000);
    QList<QImage> images;
    for (int page : pages)
        images << QImage(folder + QStringLiteral("/page%1.png").arg(page)).convertToFormat(QImage::Format_RGB32);
    return images;
}

QString RunTool(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(60000);
    *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
}

class DesignCommandsTest : public CRunningProgram {
protected:
    void SetUp() override
    {
        CRunningProgram::SetUp();
        m_path = ScratchPath(QStringLiteral("forty.pdf"));
        QList<QStringList> pages;
        for (int i = 1; i <= kPages; ++i)
            pages << QStringList{QStringLiteral("Body of page %1").arg(i)};
        ASSERT_TRUE(WriteTextPdf(m_path, pages));
        OpenWithKeys(m_path);
        ASSERT_NE(ActiveDocument(), nullptr);
        ProcessEvents(50);
        ClickTab(cmd::kTabEdit);
    }

    IPD_PageDesign* Design() const { return ActiveDocument()->GetEngineDocument()->GetPageDesign(); }

    // Chooses command from the menu of the tool-pane element menuCommand; when a design dialog
    // opens, answer gets it (and closes it).
    void Run(unsigned menuCommand, unsigned command, std::function<void(CDesignDialogBase*)> answer = {})
    {
        bool answered = false;
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, answer, &answered] {
            auto* dialog = qobject_cast<CDesignDialogBase*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            answered = true;
            answer(dialog);
        });
        if (answer)
            timer->start();
        else
            delete timer;
        AnswerNextMenu(command);
        ClickToolPane(menuCommand);
        ProcessEvents(50);
        if (answer) {
            EXPECT_TRUE(answered);
        }
    }

    void PressApply(CDesignDialogBase* dialog) { QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton); }

    // The text of the page as the engine extracts it.
    QString PageText(int index) const
    {
        EngineRef<IPD_Page> page(ActiveDocument()->GetEngineDocument()->GetPage(index));
        EngineRef<IPD_TextPage> text(page ? page->GetTextPage() : nullptr);
        if (!text || text->Load() != 0)
            return {};
        return QString::fromUtf8(text->GetText(0, text->CountChars()));
    }

    void SaveWithKeys()
    {
        Frame()->activateWindow();
        ProcessEvents(50);
        Keys(Qt::Key_S, Qt::ControlModifier);
        ProcessEvents(50);
    }

    int PagesWith(int (IPD_PageDesign::*has)(int, int)) const
    {
        int count = 0;
        for (int i = 0; i < kPages; ++i)
            count += (Design()->*has)(i, 1) ? 1 : 0;
        return count;
    }

    QByteArray SavedBytes(const QString& name) const
    {
        const QString out = ScratchPath(name);
        EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
        if (!creator || creator->Attach(ActiveDocument()->GetEngineDocument(), 12) != 0 ||
            creator->Save(out.toUtf8().constData(), nullptr, nullptr) != PD_SAVE_OK)
            return {};
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Page index of the open document drawn by the engine at kDpi on white, as the page view and
    // the image export draw it.
    QImage RenderPage(int index) const
    {
        EngineRef<IPD_Page> page(ActiveDocument()->GetEngineDocument()->GetPage(index));
        if (!page || page->Parse() != 0)
            return {};
        const int width = qRound(page->GetWidth() * kDpi / 72.0);
        const int height = qRound(page->GetHeight() * kDpi / 72.0);
        EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
        EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height));
        EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
        if (!matrix || !bitmap || !context || page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0) != 0)
            return {};
        bitmap->Clear(0xFFFFFF);
        if (context->AppendPage(page.get(), matrix.get()) != 0 || context->Render(bitmap.get(), nullptr) != 0)
            return {};
        return QImage(bitmap->GetBuffer(), width, height, bitmap->GetStride(), QImage::Format_ARGB32_Premultiplied)
            .convertToFormat(QImage::Format_RGB32);
    }

    // The page view at half size: the resolution its pages are drawn at.
    double ShowViewAtHalfSize()
    {
        COrvEdt_PDFView* view = ActivePageView();
        view->SetZoomMode(kZoomCustom, 0.5);
        ProcessEvents(50);
        return view->viewport()->logicalDpiX() * 0.5;
    }

    // Page index as the page view shows it on screen, once the view has drawn it. The page bar
    // floats over the foot of the last page: covered gets its part of the page (page pixels).
    QImage ViewShot(int index, QRect* covered)
    {
        COrvEdt_PDFView* view = ActivePageView();
        view->GoToPage(index, 0);
        QDeadlineTimer deadline(20000);
        ProcessEvents(20);
        while (view->ReadAhead().IsRenderTimerRunning() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ProcessEvents(20);
        PixelRect r;
        if (view->GetViewer()->GetPageRect(&r, index, 0) != 0)
            return {};
        const QRect page(r.left, r.top, r.Width(), r.Height());
        if (!view->viewport()->rect().contains(page))
            return {};
        const QWidget* bar = view->GetPageBar();
        const QRect barRect(bar->mapTo(view->viewport(), QPoint(0, 0)), bar->size());
        *covered = bar->isVisible() ? barRect.intersected(page).translated(-page.topLeft()) : QRect();
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(page);
    }

    QString m_path;
};

TEST_F(DesignCommandsTest, TextWatermarkIsPreviewedAddedUpdatedAndRemoved)
{
    Run(cmd::kWatermarkMenu, cmd::kWatermarkAdd, [this](CDesignDialogBase* base) {
        auto* dialog = static_cast<CWatermarkDlg*>(base);
        QTest::mouseClick(dialog->TextEdit()->viewport(), Qt::LeftButton);
        QTest::keyClicks(dialog->TextEdit(), QStringLiteral("CONFIDENTIAL"));
        dialog->Rotations()->button(45)->click();
        dialog->OpacitySlider()->setValue(30);
        EXPECT_TRUE(dialog->Preview()->Stamped());
        EXPECT_FALSE(Design()->PageHasWatermark(0, 1));  // the preview's page is a copy
        EXPECT_EQ(ActiveDocument()->IsModified(), 0);
        PressApply(dialog);
    });
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasWatermark), kPages);
    EXPECT_NE(ActiveDocument()->IsModified(), 0);
    float scale = 0, rotation = 0, opacity = 0;
    Design()->GetAppearance(PD_DESIGN_WATERMARK, &scale, &rotation, &opacity);
    EXPECT_FLOAT_EQ(rotation, 45);
    EXPECT_NEAR(opacity, 0.3f, 0.001f);
    EXPECT_TRUE(PageText(39).contains(QStringLiteral("CONFIDENTIAL")));

    Run(cmd::kWatermarkMenu, cmd::kWatermarkUpdate, [this](CDesignDialogBase* base) {
        auto* dialog = static_cast<CWatermarkDlg*>(base);
        dialog->TextEdit()->selectAll();
        QTest::keyClicks(dialog->TextEdit(), QStringLiteral("SECOND"));
        PressApply(dialog);
    });
    EXPECT_TRUE(PageText(7).contains(QStringLiteral("SECOND"))) << PageText(7).toStdString();
    EXPECT_FALSE(PageText(7).contains(QStringLiteral("CONFIDENTIAL")));

    // Adding again on a document that has watermarks asks first; "Update existing" replaces them.
    QStringList questions;
    auto* asker = new QTimer;
    asker->setInterval(20);
    QObject::connect(asker, &QTimer::timeout, [asker, &questions] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        asker->stop();
        asker->deleteLater();
        questions << box->text();
        box->buttons().value(0)->click();
    });
    asker->start();
    Run(cmd::kWatermarkMenu, cmd::kWatermarkAdd, [this](CDesignDialogBase* base) {
        EXPECT_EQ(base->IsUpdateMode(), 1);
        auto* dialog = static_cast<CWatermarkDlg*>(base);
        dialog->TextEdit()->setPlainText(QStringLiteral("THIRD"));
        PressApply(dialog);
    });
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(PageText(7).contains(QStringLiteral("THIRD")));
    EXPECT_FALSE(PageText(7).contains(QStringLiteral("SECOND")));

    Run(cmd::kWatermarkMenu, cmd::kWatermarkRemove);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasWatermark), 0);
    EXPECT_FALSE(PageText(7).contains(QStringLiteral("THIRD")));
    EXPECT_TRUE(PageText(7).contains(QStringLiteral("Body of page 8")));
}

// The bar under each dialog's preview steps through the pages in page numbers, and the preview
// shows the page the bar names; Escape on the bar keeps the dialog open.
TEST_F(DesignCommandsTest, PageNavigatorUnderThePreviewStepsThePreviewPage)
{
    for (const auto& menu : kAddMenus) {
        Run(menu[0], menu[1], [](CDesignDialogBase* dialog) {
            CPageNavPane* nav = dialog->PageNavigator();
            ASSERT_NE(nav, nullptr);
            EXPECT_TRUE(nav->isVisible());
            EXPECT_EQ(nav->PageEdit()->text(), QStringLiteral("1"));
            EXPECT_EQ(dialog->Preview()->PageIndex(), 0);
            QTest::mouseClick(nav->NextButton(), Qt::LeftButton);
            EXPECT_EQ(nav->PageEdit()->text(), QStringLiteral("2"));
            EXPECT_EQ(dialog->Preview()->PageIndex(), 1);
            QTest::mouseClick(nav->LastButton(), Qt::LeftButton);
            EXPECT_EQ(nav->PageEdit()->text(), QString::number(kPages));
            EXPECT_EQ(dialog->Preview()->PageIndex(), kPages - 1);
            EXPECT_FALSE(nav->NextButton()->isEnabled());
            nav->PageEdit()->setFocus();
            QTest::keyClick(nav->PageEdit(), Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible());
            QTest::mouseClick(nav->FirstButton(), Qt::LeftButton);
            EXPECT_EQ(dialog->Preview()->PageIndex(), 0);
            dialog->reject();
        });
    }
}

// Each design dialog draws its own caption; its close box cancels, so nothing is stamped. The
// sliders are the program's own.
TEST_F(DesignCommandsTest, DesignDialogsDrawTheirCaptionAndTheCloseBoxCancels)
{
    for (const auto& menu : kAddMenus) {
        bool closed = false;
        Run(menu[0], menu[1], [&closed](CDesignDialogBase* dialog) {
            EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
            EXPECT_FALSE(dialog->windowTitle().isEmpty());
            const QList<QSlider*> sliders = dialog->findChildren<QSlider*>();
            for (QSlider* slider : sliders)
                EXPECT_NE(qobject_cast<COrvEdt_Slider*>(slider), nullptr);
            const QPoint close = dialog->CloseRect().center();
            EXPECT_EQ(dialog->HitTest(close), COwnCaptionDialog::HitArea::Close);
            QTest::mousePress(dialog, Qt::LeftButton, {}, close);
            QTest::mouseRelease(dialog, Qt::LeftButton, {}, close);
            closed = !dialog->isVisible() && dialog->result() == QDialog::Rejected;
        });
        EXPECT_TRUE(closed) << menu[1];
    }
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasWatermark), 0);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBackground), 0);
    EXPECT_EQ(ActiveDocument()->IsModified(), 0);
}

// Stamps leave their fonts, pictures and forms in the document when they are removed; the save
// leaves out what nothing uses any more, so the file is not bigger than before the stamps.
TEST_F(DesignCommandsTest, SavingAfterRemovingStampsLeavesOutWhatTheyUsed)
{
    const qint64 original = QFileInfo(m_path).size();
    const QString picture = ScratchPath(QStringLiteral("noise.png"));
    QImage image(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    ASSERT_TRUE(image.save(picture, "PNG"));
    Run(cmd::kWatermarkMenu, cmd::kWatermarkAdd, [](CDesignDialogBase* base) {
        static_cast<CWatermarkDlg*>(base)->TextEdit()->setPlainText(QStringLiteral("CONFIDENTIAL draft"));
        QTest::mouseClick(base->ApplyButton(), Qt::LeftButton);
    });
    Run(cmd::kBackgroundMenu, cmd::kBackgroundAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CBackgroundDlg*>(base);
        dialog->ImageSource()->click();
        EXPECT_TRUE(dialog->ChooseSourceFile(picture));
        PressApply(dialog);
    });
    ASSERT_EQ(PagesWith(&IPD_PageDesign::PageHasWatermark), kPages);
    ASSERT_EQ(PagesWith(&IPD_PageDesign::PageHasBackground), kPages);
    Run(cmd::kWatermarkMenu, cmd::kWatermarkRemove);
    Run(cmd::kBackgroundMenu, cmd::kBackgroundRemove);

    SaveWithKeys();
    ASSERT_EQ(ActiveDocument()->IsModified(), 0);
    // Object numbers stay as they are while the document is open, so each number the stamps took
    // is still listed, as free, in the cross-reference table (20 bytes); a few per page at most.
    // The font and the picture alone are over 100 KB.
    EXPECT_LE(QFileInfo(m_path).size(), original + kPages * 128) << "original " << original;
    EXPECT_TRUE(PageText(7).contains(QStringLiteral("Body of page 8")));

    // The document goes on working after the save: a new watermark lands on every page.
    Run(cmd::kWatermarkMenu, cmd::kWatermarkAdd, [](CDesignDialogBase* base) {
        static_cast<CWatermarkDlg*>(base)->TextEdit()->setPlainText(QStringLiteral("AGAIN"));
        QTest::mouseClick(base->ApplyButton(), Qt::LeftButton);
    });
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasWatermark), kPages);
    EXPECT_TRUE(PageText(39).contains(QStringLiteral("AGAIN")));
}

TEST_F(DesignCommandsTest, PictureBackgroundIsAddedUpdatedAndRemoved)
{
    const QString picture = ScratchPath(QStringLiteral("picture.jpg"));
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(picture, "JPG"));
    Run(cmd::kBackgroundMenu, cmd::kBackgroundAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CBackgroundDlg*>(base);
        dialog->ImageSource()->click();
        EXPECT_TRUE(dialog->ChooseSourceFile(picture));
        dialog->OpacitySlider()->setValue(50);
        EXPECT_TRUE(dialog->Preview()->Stamped());
        PressApply(dialog);
    });
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBackground), kPages);
    Run(cmd::kBackgroundMenu, cmd::kBackgroundUpdate, [&](CDesignDialogBase* base) {
        static_cast<CBackgroundDlg*>(base)->ScaleSlider()->setValue(50);
        PressApply(base);
    });
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBackground), kPages);
    float scale = 0;
    Design()->GetAppearance(PD_DESIGN_BACKGROUND, &scale, nullptr, nullptr);
    EXPECT_FLOAT_EQ(scale, -0.5f);  // the scale the controls show
    Run(cmd::kBackgroundMenu, cmd::kBackgroundRemove);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBackground), 0);
}

TEST_F(DesignCommandsTest, HeaderWithPageNumbersAndDateIsAddedUpdatedAndRemoved)
{
    Run(cmd::kHeaderFooterMenu, cmd::kHeaderFooterAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CHeaderFooterDlg*>(base);
        QTest::mouseClick(dialog->TextEdit(), Qt::LeftButton);
        dialog->InsertPageNumber(4);  // "Page 1 of n"
        dialog->Positions()->button(2)->click();
        dialog->InsertDate(20);  // yyyy-mm-dd
        EXPECT_TRUE(dialog->Preview()->Stamped());
        PressApply(dialog);
    });
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasHeaderFooter), kPages);
    EXPECT_TRUE(PageText(4).contains(QStringLiteral("Page 5 of 40")));
    EXPECT_TRUE(PageText(4).contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    Run(cmd::kHeaderFooterMenu, cmd::kHeaderFooterUpdate, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CHeaderFooterDlg*>(base);
        dialog->Positions()->button(2)->click();
        dialog->TextEdit()->clear();  // the band's date goes; the page number stays
        PressApply(dialog);
    });
    EXPECT_TRUE(PageText(4).contains(QStringLiteral("Page 5 of 40")));
    EXPECT_FALSE(PageText(4).contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    Run(cmd::kHeaderFooterMenu, cmd::kHeaderFooterRemove);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasHeaderFooter), 0);
}

// Beside the watermark's scale and opacity sliders, the lists of usual values: each shows its
// slider's value, and a value chosen from it moves the slider and the watermark.
TEST_F(DesignCommandsTest, TheScaleAndOpacityListsFollowTheirSliders)
{
    Run(cmd::kWatermarkMenu, cmd::kWatermarkAdd, [this](CDesignDialogBase* base) {
        auto* dialog = static_cast<CWatermarkDlg*>(base);
        QTest::mouseClick(dialog->TextEdit()->viewport(), Qt::LeftButton);
        QTest::keyClicks(dialog->TextEdit(), QStringLiteral("LISTS"));
        QComboBox* opacity = dialog->OpacityBox();
        QComboBox* scale = dialog->ScaleBox();
        ASSERT_TRUE(opacity && scale);
        EXPECT_EQ(opacity->currentText(), QStringLiteral("100%"));
        EXPECT_EQ(scale->currentText(), QStringLiteral("100%"));
        // One step up the list from 100 %: 75 %.
        opacity->setFocus();
        QTest::keyClick(opacity, Qt::Key_Up);
        EXPECT_EQ(dialog->OpacitySlider()->value(), 75);
        EXPECT_EQ(opacity->currentText(), QStringLiteral("75%"));
        // The slider moved by keys to a value between the listed ones: the box shows it.
        dialog->OpacitySlider()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(dialog->OpacitySlider(), Qt::Key_Left);
        EXPECT_EQ(opacity->currentText(), QStringLiteral("72%"));
        // The scale: one step down from 100 %: 125 %.
        scale->setFocus();
        QTest::keyClick(scale, Qt::Key_Down);
        EXPECT_EQ(dialog->ScaleSlider()->value(), 125);
        PressApply(dialog);
    });
    float scale = 0, rotation = 0, opacity = 0;
    Design()->GetAppearance(PD_DESIGN_WATERMARK, &scale, &rotation, &opacity);
    EXPECT_NEAR(opacity, 0.72f, 0.001f);
    EXPECT_NEAR(scale, -1.25f, 0.001f);
    // Opened again, the lists show the stored values.
    Run(cmd::kWatermarkMenu, cmd::kWatermarkUpdate, [](CDesignDialogBase* base) {
        auto* dialog = static_cast<CWatermarkDlg*>(base);
        EXPECT_EQ(dialog->OpacityBox()->currentText(), QStringLiteral("72%"));
        EXPECT_EQ(dialog->ScaleBox()->currentText(), QStringLiteral("125%"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

// In an update the preview shows the page as Apply will leave it: the new mark in place of the
// old one, on whichever page the preview is stepped to.
TEST_F(DesignCommandsTest, AnUpdatesPreviewShowsTheNewMarkInPlaceOfTheOld)
{
    Run(cmd::kWatermarkMenu, cmd::kWatermarkAdd, [this](CDesignDialogBase* base) {
        auto* dialog = static_cast<CWatermarkDlg*>(base);
        QTest::mouseClick(dialog->TextEdit()->viewport(), Qt::LeftButton);
        QTest::keyClicks(dialog->TextEdit(), QStringLiteral("OLDMARK"));
        PressApply(dialog);
    });
    ASSERT_EQ(PagesWith(&IPD_PageDesign::PageHasWatermark), kPages);
    const auto previewText = [](CDesignDialogBase* dialog) {
        EngineRef<IPD_TextPage> text(dialog->Preview()->Page() ? dialog->Preview()->Page()->GetTextPage() : nullptr);
        if (!text || text->Load() != 0)
            return QString();
        return QString::fromUtf8(text->GetText(0, text->CountChars()));
    };
    Run(cmd::kWatermarkMenu, cmd::kWatermarkUpdate, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CWatermarkDlg*>(base);
        // The new text typed on the first page, then the next pages looked at.
        dialog->TextEdit()->setFocus();
        dialog->TextEdit()->selectAll();
        QTest::keyClicks(dialog->TextEdit(), QStringLiteral("NEWMARK"));
        ProcessEvents();
        for (int step = 0; step < 3; ++step) {
            const QString shown = previewText(dialog);
            EXPECT_TRUE(shown.contains(QStringLiteral("NEWMARK"))) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("OLDMARK"))) << "page " << dialog->Preview()->PageIndex() + 1;
            QTest::mouseClick(dialog->PageNavigator()->NextButton(), Qt::LeftButton);
            ProcessEvents();
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(PageText(2).contains(QStringLiteral("OLDMARK"))) << "cancelled: the document keeps its mark";
}

// The page-range button drops its popup under itself (or above it where the screen ends); a
// custom range typed there is taken by a click outside the popup.
TEST_F(DesignCommandsTest, ThePageRangePopupOpensAtItsButtonAndAClickOutsideTakesTheRange)
{
    bool seen = false;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<CPagerangeDlg*>(QApplication::activePopupWidget());
        QWidget* modal = QApplication::activeModalWidget();
        if (!popup && modal && !qobject_cast<CDesignDialogBase*>(modal)) {
            user.stop();  // a window of another kind: not the popup
            modal->close();
            return;
        }
        if (!popup || !popup->isVisible())
            return;
        user.stop();
        seen = true;
        auto* dialog = qobject_cast<CDesignDialogBase*>(popup->parentWidget());
        ASSERT_NE(dialog, nullptr);
        const QToolButton* button = dialog->PageRangeButton();
        const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect placed = popup->frameGeometry();
        // At its button, moved left only as far as it takes to end inside the dialog.
        EXPECT_EQ(placed.left(), std::min(anchor.left(), dialog->geometry().right() + 1 - placed.width()));
        EXPECT_TRUE(placed.top() == anchor.bottom() + 1 || placed.bottom() == anchor.top() - 3)
            << placed.top() << " " << placed.bottom() << " against " << anchor.top() << "-" << anchor.bottom();
        // A custom range, pages 3 to 5, typed.
        popup->RangeBox()->setFocus();
        QTest::keyClick(popup->RangeBox(), Qt::Key_Down);
        ASSERT_TRUE(popup->StartEdit()->isEnabled());
        for (auto [edit, text] : {std::pair{popup->StartEdit(), "3"}, std::pair{popup->EndEdit(), "5"}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        // A click outside the popup: the popup holds the pointer, so the click comes to it, at a
        // point beyond its edges (on the dialog's Apply button).
        const QPoint outside = popup->mapFromGlobal(dialog->ApplyButton()->mapToGlobal(QPoint(2, 2)));
        ASSERT_FALSE(popup->rect().contains(outside));
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, outside);
    });
    Run(cmd::kWatermarkMenu, cmd::kWatermarkAdd, [&](CDesignDialogBase* base) {
        user.start();
        QTest::mouseClick(base->PageRangeButton(), Qt::LeftButton);
        QTRY_VERIFY(!user.isActive());
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        int first = 0, last = 0, odd = 0, even = 0;
        Design()->GetRange(PD_DESIGN_WATERMARK, &first, &last, &odd, &even);
        EXPECT_EQ(first, 2);
        EXPECT_EQ(last, 4);
        EXPECT_EQ(odd, 1);
        EXPECT_EQ(even, 1);
        QTest::keyClick(base, Qt::Key_Escape);
    });
    EXPECT_TRUE(seen) << "no page-range popup";
}

// The date menu shows today's date beside each format as that format writes it, and the date
// the pages get is the one the chosen entry showed.
TEST_F(DesignCommandsTest, TheDateMenuShowsTodayInEachFormat)
{
    const QDate today = QDate::currentDate();
    QStringList entries;
    QString chosenSample;
    QTimer chooser;
    chooser.setInterval(20);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        chooser.stop();
        for (QAction* action : menu->actions())
            entries << action->text();
        QAction* chosen = menu->actions().value(CHeaderFooterDlg::DateFormats().indexOf(QStringLiteral("dd.mm.yyyy")));
        chosenSample = chosen ? chosen->text().section(u'(', 1).chopped(1) : QString();
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    Run(cmd::kHeaderFooterMenu, cmd::kHeaderFooterAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CHeaderFooterDlg*>(base);
        QTest::mouseClick(dialog->TextEdit(), Qt::LeftButton);
        chooser.start();
        QTest::mouseClick(dialog->DateButton(), Qt::LeftButton);
        QTRY_VERIFY(!chooser.isActive());
        PressApply(dialog);
    });
    const QStringList formats = CHeaderFooterDlg::DateFormats();
    ASSERT_EQ(entries.size(), formats.size());
    QSet<QString> samples;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        // The engine's own writing of the format, as it stamps it.
        const std::string written = orvend::engine::design::FormatDate(formats[i].toStdString(), today.year(), today.month(), today.day());
        EXPECT_EQ(entries[i], formats[i] + QStringLiteral("  (") + QString::fromStdString(written) + u')');
        samples << QString::fromStdString(written);
    }
    EXPECT_GT(samples.size(), 10) << "each format shows the date its own way";
    EXPECT_EQ(chosenSample, today.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(PageText(4).contains(chosenSample)) << PageText(4).toStdString();
}

TEST_F(DesignCommandsTest, BatesNumbersWithPrefixAreAddedReplacedAndRemoved)
{
    Run(cmd::kBatesMenu, cmd::kBatesAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CBatesDlg*>(base);
        dialog->PrefixEdit()->setText(QStringLiteral("ORV"));
        dialog->StartEdit()->setText(QStringLiteral("000100"));
        dialog->Position(5)->click();
        EXPECT_TRUE(dialog->Preview()->Stamped());
        PressApply(dialog);
    });
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBates), kPages);
    EXPECT_TRUE(PageText(0).contains(QStringLiteral("ORV000100")));
    EXPECT_TRUE(PageText(39).contains(QStringLiteral("ORV000139"))) << PageText(39).toStdString();
    Run(cmd::kBatesMenu, cmd::kBatesUpdate, [&](CDesignDialogBase* base) {
        static_cast<CBatesDlg*>(base)->PrefixEdit()->setText(QStringLiteral("NEW"));
        PressApply(base);
    });
    EXPECT_TRUE(PageText(1).contains(QStringLiteral("NEW000101")));
    EXPECT_FALSE(PageText(1).contains(QStringLiteral("ORV000101")));  // replaced, not doubled
    Run(cmd::kBatesMenu, cmd::kBatesRemove);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBates), 0);
}

TEST_F(DesignCommandsTest, CancellingEveryDialogAfterChangesLeavesTheDocumentAsItWas)
{
    const QByteArray before = SavedBytes(QStringLiteral("before.pdf"));
    ASSERT_FALSE(before.isEmpty());
    const auto cancel = [](CDesignDialogBase* dialog) {
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    };
    Run(cmd::kWatermarkMenu, cmd::kWatermarkAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CWatermarkDlg*>(base);
        QTest::keyClicks(dialog->TextEdit(), QStringLiteral("NOT STAMPED"));
        dialog->Rotations()->button(-45)->click();
        dialog->ScaleSlider()->setValue(200);
        dialog->OpacitySlider()->setValue(10);
        dialog->Behind()->click();
        dialog->SetTextColor(0x00FF00);
        EXPECT_TRUE(dialog->Preview()->Stamped());
        cancel(dialog);
    });
    Run(cmd::kBackgroundMenu, cmd::kBackgroundAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CBackgroundDlg*>(base);
        dialog->SetBackgroundColor(0x00FFFF);
        dialog->Rotations()->button(45)->click();
        dialog->OpacitySlider()->setValue(40);
        cancel(dialog);
    });
    Run(cmd::kHeaderFooterMenu, cmd::kHeaderFooterAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CHeaderFooterDlg*>(base);
        QTest::keyClicks(dialog->TextEdit(), QStringLiteral("Header"));
        dialog->InsertPageNumber(1);
        dialog->SetTextColor(0xFF);
        cancel(dialog);
    });
    Run(cmd::kBatesMenu, cmd::kBatesAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CBatesDlg*>(base);
        dialog->PrefixEdit()->setText(QStringLiteral("X"));
        dialog->Position(0)->click();
        cancel(dialog);
    });
    EXPECT_EQ(ActiveDocument()->IsModified(), 0);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasWatermark), 0);
    EXPECT_EQ(SavedBytes(QStringLiteral("after.pdf")), before);
}

// The four kinds of stamp added through their dialogs survive the save and the reopening: the
// engine finds them on every page, `mutool draw` draws them as the engine does, reads the header's
// page numbers and the Bates numbers, and qpdf accepts the file. Removing them all gives back pages
// drawn as the originals were.
TEST_F(DesignCommandsTest, AllFourStampsSurviveSaveAndReopenAndMatchMutool)
{
    const QList<int> pages = {1, 20, 40};
    QList<QImage> originals, shownOriginals;
    ShowViewAtHalfSize();
    for (int page : pages) {
        originals << RenderPage(page - 1);
        QRect covered;
        shownOriginals << ViewShot(page - 1, &covered);
    }
    // A pale picture: it tints the page by less than the tolerance, so the other stamps still
    // show against the original where they are.
    const QString picture = ScratchPath(QStringLiteral("pale.png"));
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(QColor(220, 236, 250));
    ASSERT_TRUE(image.save(picture, "PNG"));

    Run(cmd::kWatermarkMenu, cmd::kWatermarkAdd, [](CDesignDialogBase* base) {
        auto* dialog = static_cast<CWatermarkDlg*>(base);
        QTest::mouseClick(dialog->TextEdit()->viewport(), Qt::LeftButton);
        QTest::keyClicks(dialog->TextEdit(), QStringLiteral("CONFIDENTIAL"));
        QTest::mouseClick(dialog->Rotations()->button(45), Qt::LeftButton);
        dialog->OpacitySlider()->setFocus();
        dialog->OpacitySlider()->setValue(30);
        QTest::mouseClick(base->ApplyButton(), Qt::LeftButton);
    });
    Run(cmd::kBackgroundMenu, cmd::kBackgroundAdd, [&](CDesignDialogBase* base) {
        auto* dialog = static_cast<CBackgroundDlg*>(base);
        QTest::mouseClick(dialog->ImageSource(), Qt::LeftButton);
        EXPECT_TRUE(dialog->ChooseSourceFile(picture));
        PressApply(dialog);
    });
    Run(cmd::kHeaderFooterMenu, cmd::kHeaderFooterAdd, [](CDesignDialogBase* base) {
        auto* dialog = static_cast<CHeaderFooterDlg*>(base);
        QTest::mouseClick(dialog->TextEdit(), Qt::LeftButton);
        dialog->InsertPageNumber(4);  // "Page 1 of n"
        QTest::mouseClick(dialog->Positions()->button(2), Qt::LeftButton);
        dialog->InsertDate(20);  // yyyy-mm-dd
        QTest::mouseClick(base->ApplyButton(), Qt::LeftButton);
    });
    Run(cmd::kBatesMenu, cmd::kBatesAdd, [](CDesignDialogBase* base) {
        auto* dialog = static_cast<CBatesDlg*>(base);
        dialog->PrefixEdit()->setFocus();
        QTest::keyClicks(dialog->PrefixEdit(), QStringLiteral("ORV-"));
        dialog->StartEdit()->selectAll();
        QTest::keyClicks(dialog->StartEdit(), QStringLiteral("000100"));
        QTest::mouseClick(dialog->Position(0), Qt::LeftButton);  // only at the foot, on the right
        QTest::mouseClick(dialog->Position(5), Qt::LeftButton);
        QTest::mouseClick(base->ApplyButton(), Qt::LeftButton);
    });
    float scale = 0, rotation = 0, opacity = 0;
    Design()->GetAppearance(PD_DESIGN_WATERMARK, &scale, &rotation, &opacity);
    EXPECT_FLOAT_EQ(rotation, 45);
    EXPECT_NEAR(opacity, 0.3f, 0.001f);

    // Saved with Ctrl+S, closed from its tab's menu and opened again from the file menu.
    SaveWithKeys();
    ASSERT_EQ(ActiveDocument()->IsModified(), 0);
    AnswerNextMenu(cmd::kCloseTab);
    Click(Frame()->GetTitleBar(), Frame()->GetTabBar()->GetTab(0)->rect.center() - QPoint(20, 0), Qt::RightButton);
    ProcessEvents(50);
    ASSERT_EQ(TabCount(), 0);
    OpenWithKeys(m_path);
    ASSERT_NE(ActiveDocument(), nullptr);
    ProcessEvents(50);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasWatermark), kPages);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBackground), kPages);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasHeaderFooter), kPages);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBates), kPages);

    // The page view shows each page as `mutool draw` draws it at the view's resolution.
    const double viewDpi = ShowViewAtHalfSize();
    const QString folder = ScratchPath(QStringLiteral("drawn"));
    const QList<QImage> drawnAtView = DrawWithMutool(m_path, pages, folder, viewDpi);
    for (int i = 0; i < pages.size(); ++i) {
        QRect covered;
        QImage shown = ViewShot(pages[i] - 1, &covered);
        ASSERT_FALSE(shown.isNull()) << "page " << pages[i] << " wholly in the view";
        QImage reference = drawnAtView[i];
        for (QImage* image : {&shown, &reference}) {
            QPainter painter(image);
            painter.fillRect(covered, Qt::black);
        }
        const double apart = DifferingShare(shown, reference);
        std::printf("stamped page %d: view vs mutool at %g dpi %.4f%%\n", pages[i], viewDpi, apart * 100);
        EXPECT_LT(apart, 0.005) << "page " << pages[i];
    }

    const QList<QImage> drawn = DrawWithMutool(m_path, pages, folder);
    for (int i = 0; i < pages.size(); ++i) {
        const QImage ours = RenderPage(pages[i] - 1);
        const double apart = DifferingShare(ours, drawn[i]);
        std::printf("stamped page %d: engine vs mutool %.4f%%\n", pages[i], apart * 100);
        EXPECT_LT(apart, 0.005) << "page " << pages[i];
        // Where each stamp is, both drawings differ from the original page: the header at the
        // top, the watermark across the middle, the Bates number at the foot.
        for (const QImage& stamped : {ours, drawn[i]}) {
            EXPECT_GT(DifferingShareInBand(stamped, originals[i], 0, 0.09), 0.002) << "header, page " << pages[i];
            EXPECT_GT(DifferingShareInBand(stamped, originals[i], 0.35, 0.65), 0.002) << "watermark, page " << pages[i];
            EXPECT_GT(DifferingShareInBand(stamped, originals[i], 0.91, 1), 0.002) << "Bates, page " << pages[i];
        }
        // The picture tints the blank page in both, by the same amount.
        const QPoint blank(ours.width() / 20, ours.height() / 2);
        EXPECT_NE(ours.pixel(blank), originals[i].pixel(blank));
        EXPECT_LE(std::abs(qRed(ours.pixel(blank)) - qRed(drawn[i].pixel(blank))), 2);
        EXPECT_LE(std::abs(qGreen(ours.pixel(blank)) - qGreen(drawn[i].pixel(blank))), 2);
    }

    int exitCode = -1;
    const QString text = RunTool(QStringLiteral("mutool"),
                                 {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                                  QStringLiteral("-o"), QStringLiteral("-"), m_path, QStringLiteral("1,20,40")},
                                 &exitCode);
    EXPECT_EQ(exitCode, 0);
    for (const QString& expected : {QStringLiteral("Page 1 of 40"), QStringLiteral("Page 20 of 40"),
                                    QStringLiteral("Page 40 of 40"), QStringLiteral("ORV-000100"),
                                    QStringLiteral("ORV-000119"), QStringLiteral("ORV-000139"),
                                    QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
    const QString check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), m_path}, &exitCode);
    EXPECT_EQ(exitCode, 0) << check.toStdString();

    // Every stamp removed from its menu and the document saved again.
    ClickTab(cmd::kTabEdit);
    Run(cmd::kWatermarkMenu, cmd::kWatermarkRemove);
    Run(cmd::kBackgroundMenu, cmd::kBackgroundRemove);
    Run(cmd::kHeaderFooterMenu, cmd::kHeaderFooterRemove);
    Run(cmd::kBatesMenu, cmd::kBatesRemove);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasWatermark), 0);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBackground), 0);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasHeaderFooter), 0);
    EXPECT_EQ(PagesWith(&IPD_PageDesign::PageHasBates), 0);
    SaveWithKeys();
    ASSERT_EQ(ActiveDocument()->IsModified(), 0);
    const QList<QImage> plain = DrawWithMutool(m_path, pages, folder);
    for (int i = 0; i < pages.size(); ++i) {
        const double ours = DifferingShare(RenderPage(pages[i] - 1), originals[i]);
        const double theirs = DifferingShare(plain[i], originals[i]);
        std::printf("unstamped page %d: engine vs original %.4f%%, mutool vs original %.4f%%\n", pages[i],
                    ours * 100, theirs * 100);
        EXPECT_LT(ours, 0.005) << "page " << pages[i];
        EXPECT_LT(theirs, 0.005) << "page " << pages[i];
        QRect covered;
        const double shown = DifferingShare(ViewShot(pages[i] - 1, &covered), shownOriginals[i]);
        std::printf("unstamped page %d: view vs original view %.4f%%\n", pages[i], shown * 100);
        EXPECT_LT(shown, 0.005) << "page " << pages[i];
    }
    const QString recheck = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), m_path}, &exitCode);
    EXPECT_EQ(exitCode, 0) << recheck.toStdString();
}

}  // namespace
