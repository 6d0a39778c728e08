// The page-design dialogs' own behaviour: presets, sources with passwords, fonts, colours, units
// and the page range, each dialog working on the open document's page-design object.
#include <QToolButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

#include "common/MainFrameTestSupport.h"
#include "contracts/CommandIds.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/IPD_Document.h"
#include "mainframe/MainFrame.h"
#include "engine/IPD_PageDesign.h"
#include "engine/design/DesignTokens.h"
#include "pages/BackgroundDlg.h"
#include "pages/BatesDlg.h"
#include "pages/DesignPageRange.h"
#include "pages/DesignPercentRow.h"
#include "pages/PageRangeDlg.h"
#include "pages/DesignPresetStore.h"
#include "pages/DesignSampleHelpers.h"
#include "pages/DesignSourceSample.h"
#include "pages/DesignUnits.h"
#include "pages/DesignMarginRows.h"
#include "pages/HeaderFooterDlg.h"
#include "pages/WatermarkDlg.h"
#include "services/SystemFontList.h"
#include "uikit/ColorSwatchButton.h"
#include "uikit/IconButton.h"
#include "uikit/IconTextButton.h"
#include "uikit/IconTextButton.h"

using namespace mainframe_test;

namespace {

int g_asked = 0;
QString g_answer;
bool AnswerPassword(QWidget*, const QString&, QString* password)
{
    ++g_asked;
    *password = g_answer;
    return !g_answer.isEmpty();
}

class DesignDialogsTest : public CRunningProgram {
protected:
    // Clicks the button and closes the modal window it opens; that window's class, empty when
    // none opened.
    QString ClassOfTheWindowAClickOpens(QAbstractButton* button)
    {
        QString opened;
        AnswerNextModal([&](QWidget* modal) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return opened;
    }
    void SetUp() override
    {
        CRunningProgram::SetUp();
        const QString path = ScratchPath(QStringLiteral("three.pdf"));
        ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("one")}, {QStringLiteral("two")}, {QStringLiteral("three")}}));
        OpenWithKeys(path);
        ASSERT_NE(ActiveDocument(), nullptr);
        m_fonts = CSystemFontList::CreateFromSystem();
        g_asked = 0;
        g_answer.clear();
        CDesignSourceFile::SetPasswordAsker(AnswerPassword);
        for (int kind = 0; kind < 4; ++kind)
            QDir(CDesignPresetStore(kind).Folder()).removeRecursively();
    }
    void TearDown() override
    {
        CDesignSourceFile::SetPasswordAsker(nullptr);
        CRunningProgram::TearDown();
    }

    IPD_PageDesign* Design() const { return ActiveDocument()->GetEngineDocument()->GetPageDesign(); }
    std::unique_ptr<CWatermarkDlg> Watermark(int mode = 0)
    {
        return std::make_unique<CWatermarkDlg>(Design(), m_fonts.get(), mode, 0, Frame());
    }
    // A PDF source of three pages, locked with the password when one is given.
    QString SourcePdf(const QString& name, const QString& password = {})
    {
        const QString plain = ScratchPath(QStringLiteral("plain-") + name);
        EXPECT_TRUE(WriteTextPdf(plain, {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}}));
        if (password.isEmpty())
            return plain;
        const QString locked = ScratchPath(name);
        QFile::remove(locked);
        EXPECT_EQ(QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), password, password,
                                                           QStringLiteral("256"), QStringLiteral("--"), plain, locked}),
                  0);
        return locked;
    }
    // The next message box is closed with its default or Yes button; its text is recorded.
    void AcceptNextMessage()
    {
        AnswerNextModal([this](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                m_messages << box->text();
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                (yes ? yes : box->buttons().value(0))->click();
            }
        });
    }
    int FaceIndex(const QString& face) const
    {
        for (int i = 0; i < m_fonts->GetCount(); ++i)
            if (m_fonts->GetEntry(i)->faceName == face)
                return i;
        return -1;
    }

    std::unique_ptr<CSystemFontList> m_fonts;
    QStringList m_messages;
};

TEST_F(DesignDialogsTest, PdfSourcePasswordIsNeverWrittenAndAskedAgainOnLoad)
{
    const QString locked = SourcePdf(QStringLiteral("locked.pdf"), QStringLiteral("s3cret-pw"));
    auto dialog = Watermark();
    g_answer = QStringLiteral("s3cret-pw");
    ASSERT_TRUE(dialog->ChooseSourceFile(locked));
    EXPECT_EQ(Design()->GetSourceType(PD_DESIGN_WATERMARK), PD_SOURCE_PDF);
    ASSERT_TRUE(dialog->SavePreset(QStringLiteral("locked"), false));
    QFile preset(CDesignPresetStore(PD_DESIGN_WATERMARK).Folder() + QStringLiteral("/locked.xml"));
    ASSERT_TRUE(preset.open(QIODevice::ReadOnly));
    const QByteArray bytes = preset.readAll();
    EXPECT_FALSE(bytes.contains("s3cret-pw"));
    EXPECT_FALSE(bytes.contains("Password"));
    const int askedBefore = g_asked;
    dialog->ChoosePreset(dialog->PresetBox()->findText(QStringLiteral("locked")));
    EXPECT_GT(g_asked, askedBefore);
    EXPECT_STREQ(Design()->GetSourcePassword(PD_DESIGN_WATERMARK), "s3cret-pw");
}

TEST_F(DesignDialogsTest, CancelledOrWrongPasswordLeavesTheSourceUnset)
{
    const QString locked = SourcePdf(QStringLiteral("locked2.pdf"), QStringLiteral("right"));
    for (const QString& answer : {QString(), QStringLiteral("wrong")}) {
        auto dialog = Watermark();
        g_answer = answer;
        g_asked = 0;
        AcceptNextMessage();
        EXPECT_FALSE(dialog->ChooseSourceFile(locked)) << answer.toStdString();
        EXPECT_EQ(Design()->GetSourceFile(PD_DESIGN_WATERMARK), nullptr);
        EXPECT_TRUE(dialog->FileEdit()->text().isEmpty());
        // A cancel ends the asking at once; a wrong password gets three tries, as everywhere else.
        EXPECT_EQ(g_asked, answer.isEmpty() ? 1 : 3) << answer.toStdString();
    }
}

TEST_F(DesignDialogsTest, UpperCaseExtensionIsAPdfSourceAndPagesAreZeroBased)
{
    const QString upper = ScratchPath(QStringLiteral("UPPER.PDF"));
    QFile::remove(upper);
    ASSERT_TRUE(QFile::copy(SourcePdf(QStringLiteral("upper.pdf")), upper));
    auto dialog = Watermark();
    ASSERT_TRUE(dialog->ChooseSourceFile(upper));
    EXPECT_EQ(Design()->GetSourceType(PD_DESIGN_WATERMARK), PD_SOURCE_PDF);
    EXPECT_EQ(Design()->GetSourcePage(PD_DESIGN_WATERMARK), 0);
    dialog->SourcePage()->setValue(2);  // the second page, shown 1-based
    EXPECT_EQ(Design()->GetSourcePage(PD_DESIGN_WATERMARK), 1);
    ASSERT_TRUE(dialog->SavePreset(QStringLiteral("second"), false));
    dialog->ChoosePreset(0);
    dialog->ChoosePreset(dialog->PresetBox()->findText(QStringLiteral("second")));
    EXPECT_EQ(Design()->GetSourcePage(PD_DESIGN_WATERMARK), 1);
    EXPECT_EQ(dialog->SourcePage()->value(), 2);
}

// Whether a picture has a pixel that is not white (drawn content).
static bool HasInk(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (QColor(picture.pixel(x, y)).lightness() < 255)
                return true;
    return false;
}

TEST_F(DesignDialogsTest, PdfPageSampleIsNullForFilesItCannotShow)
{
    const QString plain = SourcePdf(QStringLiteral("sample.pdf"));
    const QString locked = SourcePdf(QStringLiteral("sample-locked.pdf"), QStringLiteral("pw"));
    const QString notPdf = ScratchPath(QStringLiteral("not.pdf"));
    QFile text(notPdf);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text, no PDF");
    text.close();
    struct Case {
        QString path;
        int page;
        bool drawn;
    };
    const Case cases[] = {{plain, 0, true},   {plain, 2, true},   {plain, 3, false}, {plain, -1, false},
                          {locked, 0, false}, {notPdf, 0, false}, {ScratchPath(QStringLiteral("gone.pdf")), 0, false}};
    for (const Case& c : cases) {
        const QImage picture = RenderPdfPageToBitmap(c.path, c.page, 255, 60, 80);
        EXPECT_EQ(!picture.isNull(), c.drawn) << c.path.toStdString() << " page " << c.page;
        if (c.drawn) {
            EXPECT_EQ(picture.size(), QSize(60, 80));
            EXPECT_TRUE(HasInk(picture));
        }
    }
    // The alpha reaches every pixel: a fully transparent sample is transparent everywhere.
    const QImage clear = RenderPdfPageToBitmap(plain, 0, 0, 60, 80);
    ASSERT_FALSE(clear.isNull());
    EXPECT_EQ(qAlpha(clear.pixel(30, 40)), 0);
    EXPECT_TRUE(FloatEquals(45.00005f, 45));
    EXPECT_FALSE(FloatEquals(45.001f, 45));
}

TEST_F(DesignDialogsTest, SampleAreaShowsTheChosenImageOrPdfPage)
{
    // Three pages with their letters: the second page's sample differs from the first's.
    const QString pdf = SourcePdf(QStringLiteral("letters.pdf"));
    const QString picture = ScratchPath(QStringLiteral("red.png"));
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture, "PNG"));

    auto watermark = Watermark();
    CDesignSourceSample* sample = watermark->SourceSample();
    EXPECT_TRUE(sample->Picture().isNull());
    ASSERT_TRUE(watermark->ChooseSourceFile(picture));
    const QImage shown = sample->Picture();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, 1)), QColor(Qt::white));  // kept in proportion

    ASSERT_TRUE(watermark->ChooseSourceFile(pdf));
    const QImage first = sample->Picture();
    EXPECT_TRUE(HasInk(first));
    watermark->SourcePage()->setValue(2);
    EXPECT_TRUE(HasInk(sample->Picture()));
    EXPECT_NE(sample->Picture(), first);
    watermark->TextSource()->click();
    EXPECT_TRUE(sample->Picture().isNull());

    watermark.reset();
    // The background's sample follows its source the same way; a colour leaves it white.
    auto background = std::make_unique<CBackgroundDlg>(Design(), m_fonts.get(), 0, 0, Frame());
    ASSERT_TRUE(background->ChooseSourceFile(picture));
    EXPECT_FALSE(background->SourceSample()->Picture().isNull());
    background->ColorSource()->click();
    EXPECT_TRUE(background->SourceSample()->Picture().isNull());
}

// Whether a watermark is shown on screen and in print travels with its preset, and
// "[Unspecified]" brings back a watermark shown in both.
TEST_F(DesignDialogsTest, WatermarkPresetCarriesItsVisibilityAndUnspecifiedShowsItEverywhere)
{
    auto dialog = Watermark();
    dialog->TextEdit()->setPlainText(QStringLiteral("SCREEN ONLY"));
    Design()->SetVisibility(PD_DESIGN_WATERMARK, 1, 0);
    ASSERT_TRUE(dialog->SavePreset(QStringLiteral("screen"), false));
    Design()->SetVisibility(PD_DESIGN_WATERMARK, 0, 1);
    ASSERT_TRUE(dialog->SavePreset(QStringLiteral("print"), false));
    struct Case {
        QString preset;
        int onScreen, onPrint;
    };
    const Case cases[] = {{QStringLiteral("screen"), 1, 0}, {QString(), 1, 1}, {QStringLiteral("print"), 0, 1},
                          {QString(), 1, 1}};
    for (const Case& c : cases) {
        dialog->ChoosePreset(c.preset.isEmpty() ? 0 : dialog->PresetBox()->findText(c.preset));
        int onScreen = -1, onPrint = -1;
        Design()->GetVisibility(PD_DESIGN_WATERMARK, &onScreen, &onPrint);
        EXPECT_EQ(onScreen, c.onScreen) << c.preset.toStdString();
        EXPECT_EQ(onPrint, c.onPrint) << c.preset.toStdString();
    }
}

TEST_F(DesignDialogsTest, PresetThatCannotBeWrittenIsNotListed)
{
    const QString folder = CDesignPresetStore(PD_DESIGN_WATERMARK).Folder();
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto dialog = Watermark();
    AcceptNextMessage();
    EXPECT_FALSE(dialog->SavePreset(QStringLiteral("nowhere"), false));
    ProcessEvents(50);
    EXPECT_EQ(dialog->PresetBox()->count(), 1);
    EXPECT_EQ(m_messages.size(), 1);
    QFile::remove(folder);
}

TEST_F(DesignDialogsTest, FailedDeleteIsReportedAndDotNamesAreRefused)
{
    EXPECT_FALSE(CDesignPresetStore::IsValidName(QStringLiteral(".")));
    EXPECT_FALSE(CDesignPresetStore::IsValidName(QStringLiteral("..")));
    EXPECT_FALSE(CDesignPresetStore::IsValidName(QStringLiteral("a/b")));
    EXPECT_TRUE(CDesignPresetStore::IsValidName(QString(100, QLatin1Char('x'))));
    EXPECT_FALSE(CDesignPresetStore::IsValidName(QString(101, QLatin1Char('x'))));
    auto dialog = Watermark();
    EXPECT_FALSE(dialog->SavePreset(QStringLiteral(".."), false));
    ASSERT_TRUE(dialog->SavePreset(QStringLiteral("gone"), false));
    QFile::remove(dialog->PresetBox()->currentData().toString());  // deleted behind the dialog's back
    AcceptNextMessage();  // the question
    QTimer::singleShot(300, [this] { AcceptNextMessage(); });  // the report
    dialog->DeleteSelectedPreset();
    ProcessEvents(400);
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(dialog->PresetBox()->findText(QStringLiteral("gone")), 1);  // not silently dropped
}

TEST_F(DesignDialogsTest, LoadedPresetsBringTheirFontSizeSourceButtonAndResetTheDesign)
{
    const int face = FaceIndex(QStringLiteral("DejaVu Serif"));
    ASSERT_GE(face, 0);
    auto dialog = Watermark();
    dialog->FontBox()->setCurrentIndex(dialog->FontBox()->findData(face));
    dialog->SizeBox()->setCurrentIndex(dialog->SizeBox()->findData(36));
    dialog->TextEdit()->setPlainText(QStringLiteral("PRESET"));
    ASSERT_TRUE(dialog->SavePreset(QStringLiteral("serif"), false));
    // Another face and size, and an image source checked.
    dialog->FontBox()->setCurrentIndex(dialog->FontBox()->findData(FaceIndex(QStringLiteral("DejaVu Sans"))));
    dialog->SizeBox()->setCurrentIndex(dialog->SizeBox()->findData(12));
    dialog->ImageSource()->setChecked(true);
    dialog->ChoosePreset(dialog->PresetBox()->findText(QStringLiteral("serif")));
    float size = 0;
    ASSERT_NE(Design()->GetFont(PD_DESIGN_WATERMARK, &size, nullptr, nullptr), nullptr);
    EXPECT_EQ(size, 36.0f);
    EXPECT_STREQ(Design()->GetFontName(PD_DESIGN_WATERMARK), "DejaVu Serif");
    EXPECT_TRUE(dialog->TextSource()->isChecked());
    // "[Unspecified]" resets what the view would stamp, not only the controls.
    dialog->ChoosePreset(0);
    EXPECT_EQ(Design()->GetSourceText(), nullptr);
    EXPECT_TRUE(dialog->TextEdit()->toPlainText().isEmpty());
}

TEST_F(DesignDialogsTest, FaceMissingFromTheListKeepsTheElementsFont)
{
    auto dialog = Watermark();
    dialog->FontBox()->setCurrentIndex(dialog->FontBox()->findData(FaceIndex(QStringLiteral("DejaVu Sans"))));
    dialog->TextEdit()->setPlainText(QStringLiteral("X"));
    const QString folder = CDesignPresetStore(PD_DESIGN_WATERMARK).Folder();
    QDir().mkpath(folder);
    QFile preset(folder + QStringLiteral("/odd.xml"));
    ASSERT_TRUE(preset.open(QIODevice::WriteOnly));
    preset.write("<Watermark:Watermark Type=\"0\" Text=\"X\" FontName=\"No Such Face 123\" FontSize=\"20\"/>");
    preset.close();
    auto reopened = Watermark();
    reopened->ChoosePreset(reopened->PresetBox()->findText(QStringLiteral("odd")));
    EXPECT_STREQ(Design()->GetFontName(PD_DESIGN_WATERMARK), "DejaVu Sans");
}

// Presets are XML that every reader takes: the root is the kind's own tag. Files that earlier
// versions wrote with an undeclared prefix on the root ("Watermark:Watermark") still load.
TEST_F(DesignDialogsTest, PresetsAreWellFormedXmlAndPrefixedOlderFilesStillLoad)
{
    using Make = std::function<std::unique_ptr<CDesignDialogBase>()>;
    const struct {
        int kind;
        const char* tag;
        Make make;
    } cases[] = {
        {PD_DESIGN_WATERMARK, "Watermark", [&] { return std::unique_ptr<CDesignDialogBase>(Watermark()); }},
        {PD_DESIGN_BACKGROUND, "Background",
         [&] { return std::make_unique<CBackgroundDlg>(Design(), m_fonts.get(), 0, 0, Frame()); }},
        {PD_DESIGN_HEADER_FOOTER, "HeaderFooter",
         [&] { return std::make_unique<CHeaderFooterDlg>(Design(), m_fonts.get(), 0, 0, Frame()); }},
        {PD_DESIGN_BATES, "BatesNumber", [&] { return std::make_unique<CBatesDlg>(Design(), m_fonts.get(), 0, Frame()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(c.make()->SavePreset(QStringLiteral("plain"), false));
        const QString path = CDesignPresetStore(c.kind).Folder() + QStringLiteral("/plain.xml");
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        ASSERT_TRUE(lint.waitForFinished(-1));
        // xmllint reports an undeclared prefix as a namespace error but still exits 0.
        const QByteArray complaints = lint.readAllStandardError();
        EXPECT_EQ(lint.exitCode(), 0);
        EXPECT_TRUE(complaints.isEmpty()) << complaints.toStdString();
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("name(/*)"), path});
        ASSERT_TRUE(lint.waitForFinished(-1));
        EXPECT_EQ(lint.readAllStandardOutput().trimmed().toStdString(), c.tag);
    }

    const struct {
        int kind;
        const char* text;
    } older[] = {
        {PD_DESIGN_WATERMARK, "<Watermark:Watermark Type=\"0\" Text=\"Older text\" FontSize=\"20\"/>"},
        {PD_DESIGN_HEADER_FOOTER, "<HeaderFooter:HeaderFooter Header_Left=\"Older head\" FontSize=\"12\"/>"},
    };
    for (const auto& c : older) {
        QFile file(CDesignPresetStore(c.kind).Folder() + QStringLiteral("/older.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
    }
    auto watermark = Watermark();
    watermark->ChoosePreset(watermark->PresetBox()->findText(QStringLiteral("older")));
    EXPECT_EQ(watermark->TextEdit()->toPlainText(), QStringLiteral("Older text"));
    CHeaderFooterDlg headerFooter(Design(), m_fonts.get(), 0, 0, Frame());
    headerFooter.ChoosePreset(headerFooter.PresetBox()->findText(QStringLiteral("older")));
    EXPECT_STREQ(Design()->GetHeaderLeft(PD_DESIGN_HEADER_FOOTER), "Older head");
}

TEST_F(DesignDialogsTest, SwatchShowsTheCurrentColour)
{
    Design()->SetColor(PD_DESIGN_WATERMARK, 0x3366CC);
    auto dialog = Watermark();
    EXPECT_EQ(dialog->ColorButton()->GetColor(), 0x3366CCu);
    dialog->SetTextColor(0x00AA00);
    EXPECT_EQ(dialog->ColorButton()->GetColor(), 0x00AA00u);
    EXPECT_EQ(Design()->GetColor(PD_DESIGN_WATERMARK), 0x00AA00);
}

// The header and footer and the Bates dialogs keep their own colour: their swatches too show the
// element's colour on opening and the one chosen afterwards.
TEST_F(DesignDialogsTest, HeaderFooterAndBatesSwatchesShowTheCurrentColour)
{
    Design()->SetColor(PD_DESIGN_HEADER_FOOTER, 0x3366CC);
    Design()->SetColor(PD_DESIGN_BATES, 0xCC6633);
    {
        CHeaderFooterDlg dialog(Design(), m_fonts.get(), 0, 0, Frame());
        EXPECT_EQ(dialog.ColorButton()->GetColor(), 0x3366CCu);
        dialog.SetTextColor(0x00AA00);
        EXPECT_EQ(dialog.ColorButton()->GetColor(), 0x00AA00u);
        EXPECT_EQ(Design()->GetColor(PD_DESIGN_HEADER_FOOTER), 0x00AA00);
    }
    CBatesDlg dialog(Design(), m_fonts.get(), 0, Frame());
    EXPECT_EQ(dialog.ColorButton()->GetColor(), 0xCC6633u);
    dialog.SetTextColor(0x0000AA);
    EXPECT_EQ(dialog.ColorButton()->GetColor(), 0x0000AAu);
    EXPECT_EQ(Design()->GetColor(PD_DESIGN_BATES), 0x0000AA);
}

TEST_F(DesignDialogsTest, CancellingThePageRangePopupChangesNothing)
{
    Design()->SetRange(PD_DESIGN_WATERMARK, 1, 2, 1, 0);
    auto dialog = Watermark();
    AnswerNextModal([](QWidget* modal) {
        auto* popup = qobject_cast<CPagerangeDlg*>(modal);
        ASSERT_NE(popup, nullptr);
        popup->RangeBox()->setCurrentIndex(0);
        popup->FilterBox()->setCurrentIndex(1);
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    dialog->ChoosePageRange();
    int first = 0, last = 0, odd = 0, even = 0;
    Design()->GetRange(PD_DESIGN_WATERMARK, &first, &last, &odd, &even);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(odd, 1);
    EXPECT_EQ(even, 0);
}

// Each percentage row of the design dialogs, opened from the Edit tab: its list shows the value,
// its minus and plus step it by one and are disabled at the ends of the range, which begins at 0;
// the page-range popup has its outline and stays inside the dialog.
TEST_F(DesignDialogsTest, PercentRowsStepByOneAndTheRangePopupStaysInsideTheDialog)
{
    const struct {
        unsigned menu;
        unsigned add;
        const char* what;
    } dialogs[] = {{cmd::kWatermarkMenu, cmd::kWatermarkAdd, "watermark"},
                   {cmd::kBackgroundMenu, cmd::kBackgroundAdd, "background"},
                   {cmd::kBatesMenu, cmd::kBatesAdd, "Bates numbers"}};
    for (const auto& d : dialogs) {
        ClickTab(cmd::kTabEdit);
        bool seen = false;
        std::function<void(QWidget*)> answer = [&](QWidget* modal) {
            auto* dialog = qobject_cast<CDesignDialogBase*>(modal);
            if (!dialog) {
                AnswerNextModal(answer);  // the search for existing stamps shows its progress first
                return;
            }
            // Closed however the checks end, so that a failure does not leave it waiting.
            const std::unique_ptr<QWidget, void (*)(QWidget*)> closer(modal, [](QWidget* w) { w->close(); });
            seen = true;
            QList<CDesignPercentRow*> rows = dialog->findChildren<CDesignPercentRow*>();
            ASSERT_EQ(rows.size(), d.add == cmd::kBatesAdd ? 1 : 2) << d.what;
            for (CDesignPercentRow* row : rows) {
                auto* slider = row->findChild<QSlider*>();
                ASSERT_NE(slider, nullptr);
                EXPECT_EQ(slider->minimum(), 0) << d.what;
                EXPECT_EQ(row->Box()->currentText().toStdString(), "100%") << d.what;
                QTest::mouseClick(row->MinusButton(), Qt::LeftButton);
                EXPECT_EQ(slider->value(), 99) << d.what;
                EXPECT_EQ(row->Box()->currentText().toStdString(), "99%") << d.what;
                QTest::mouseClick(row->PlusButton(), Qt::LeftButton);
                EXPECT_EQ(slider->value(), 100) << d.what;
                slider->setValue(1);
                QTest::mouseClick(row->MinusButton(), Qt::LeftButton);
                EXPECT_EQ(slider->value(), 0) << d.what;
                EXPECT_FALSE(row->MinusButton()->isEnabled()) << d.what;
                slider->setValue(slider->maximum() - 1);
                QTest::mouseClick(row->PlusButton(), Qt::LeftButton);
                EXPECT_EQ(slider->value(), slider->maximum()) << d.what;
                EXPECT_FALSE(row->PlusButton()->isEnabled()) << d.what;
            }
            // The range button as far right as the dialog lets it go: the popup keeps inside.
            dialog->resize(dialog->minimumSizeHint());
            AnswerNextModal([&](QWidget* opened) {
                const std::unique_ptr<QWidget, void (*)(QWidget*)> closer(opened, [](QWidget* w) { w->close(); });
                auto* popup = qobject_cast<CPagerangeDlg*>(opened);
                ASSERT_NE(popup, nullptr) << d.what;
                const QRect inside = dialog->frameGeometry();
                EXPECT_GE(popup->geometry().left(), inside.left()) << d.what;
                EXPECT_LE(popup->geometry().right(), inside.right()) << d.what;
                // Its outline, 4 px in from its edge, inside the shadow.
                const QImage face = popup->grab().toImage();
                EXPECT_EQ(face.pixelColor(4, face.height() / 2).name().toStdString(), "#cccccc") << d.what;
                QTest::keyClick(popup, Qt::Key_Escape);
            });
            QToolButton* range = dialog->PageRangeButton();
            QTest::mouseClick(range, Qt::LeftButton, {}, range->rect().center());
        };
        AnswerNextModal(answer);
        AnswerNextMenu(d.add);
        ClickToolPane(d.menu);
        ProcessEvents();
        EXPECT_TRUE(seen) << d.what << ": the menu opened no dialog";
    }
}

TEST_F(DesignDialogsTest, ExistingColourBackgroundCanBeAppliedAgainInUpdateMode)
{
    Design()->SetSource(PD_DESIGN_BACKGROUND, PD_SOURCE_COLOR, nullptr, nullptr, nullptr, -1);
    Design()->SetColor(PD_DESIGN_BACKGROUND, 0x00FF00);
    CBackgroundDlg dialog(Design(), m_fonts.get(), 1, 0, Frame());
    QTimer::singleShot(100, [&] { dialog.ApplyButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

// The background dialog's presets: the loaded preset's source button is the one checked, and
// "[Unspecified]" takes the element back to no colour, not only the controls.
TEST_F(DesignDialogsTest, BackgroundPresetChecksItsSourceAndUnspecifiedResetsTheDesign)
{
    const QString picture = ScratchPath(QStringLiteral("background.png"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(picture, "PNG"));
    CBackgroundDlg dialog(Design(), m_fonts.get(), 0, 0, Frame());
    ASSERT_TRUE(dialog.ChooseSourceFile(picture));
    ASSERT_TRUE(dialog.SavePreset(QStringLiteral("picture"), false));
    dialog.SetBackgroundColor(0x00FF00);
    ASSERT_TRUE(dialog.ColorSource()->GetCheck() == 1);

    dialog.ChoosePreset(dialog.PresetBox()->findText(QStringLiteral("picture")));
    EXPECT_TRUE(dialog.ImageSource()->GetCheck() == 1);
    EXPECT_FALSE(dialog.ColorSource()->GetCheck() == 1);
    EXPECT_EQ(Design()->GetSourceType(PD_DESIGN_BACKGROUND), PD_SOURCE_IMAGE);

    dialog.ChoosePreset(0);
    EXPECT_TRUE(dialog.ColorSource()->GetCheck() == 1);
    EXPECT_EQ(Design()->GetSourceType(PD_DESIGN_BACKGROUND), PD_SOURCE_COLOR);
    EXPECT_EQ(Design()->GetColor(PD_DESIGN_BACKGROUND), -1);
}

// The source types are picture buttons with their names below: a click checks the one clicked,
// unchecks the others and opens the rows of that source.
TEST_F(DesignDialogsTest, BackgroundSourceButtonsAreOneGroupOfPictureButtons)
{
    CBackgroundDlg dialog(Design(), m_fonts.get(), 0, 0, Frame());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CIconButton* buttons[] = {dialog.ColorSource(), dialog.ImageSource(), dialog.PdfSource()};
    for (CIconButton* button : buttons) {
        EXPECT_FALSE(button->Pictures()[CIconButton::NormalPicture].isNull()) << button->text().toStdString();
        EXPECT_FALSE(button->text().isEmpty());
    }
    EXPECT_EQ(dialog.ColorSource()->GetCheck(), 1);
    const struct {
        CIconButton* button;
        bool file, page;
    } cases[] = {{dialog.ImageSource(), true, false}, {dialog.PdfSource(), true, true}, {dialog.ColorSource(), false, false}};
    for (const auto& c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton, {}, c.button->rect().center());
        for (CIconButton* button : buttons)
            EXPECT_EQ(button->GetCheck(), button == c.button ? 1 : 0) << c.button->text().toStdString();
        EXPECT_EQ(dialog.FileEdit()->isEnabled(), c.file);
        EXPECT_EQ(dialog.ColorButton()->isEnabled(), !c.file);
        EXPECT_EQ(dialog.SourcePage()->isEnabled(), c.page);
    }
    dialog.reject();
}

// The watermark's file is browsed for with its picture button: a click opens the file choice, and
// the button does not stay checked after it. Cancelling the choice keeps the source as it was.
TEST_F(DesignDialogsTest, TheWatermarksPictureButtonOpensTheFileChoice)
{
    auto watermark = Watermark();
    watermark->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(watermark.get()));
    QTest::mouseClick(watermark->ImageSource(), Qt::LeftButton, {}, QPoint(5, watermark->ImageSource()->height() / 2));
    auto* browse = qobject_cast<CIconButton*>(watermark->BrowseButton());
    ASSERT_NE(browse, nullptr);
    EXPECT_FALSE(browse->Pictures()[CIconButton::NormalPicture].isNull());
    ASSERT_TRUE(browse->isVisible());
    EXPECT_EQ(ClassOfTheWindowAClickOpens(browse), QStringLiteral("QFileDialog"));
    EXPECT_TRUE(watermark->FileEdit()->text().isEmpty());
    EXPECT_EQ(browse->GetCheck(), 0);
    watermark->reject();
}

// The background dialog's browse button is the program's picture button with the browse icon,
// and a click opens the file choice.
TEST_F(DesignDialogsTest, TheBackgroundsBrowseButtonOpensTheFileChoice)
{
    CBackgroundDlg background(Design(), m_fonts.get(), 0, 0, Frame());
    background.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&background));
    QTest::mouseClick(background.ImageSource(), Qt::LeftButton, {}, background.ImageSource()->rect().center());
    auto* browse = qobject_cast<CIconTextButton*>(background.BrowseButton());
    ASSERT_NE(browse, nullptr);
    ASSERT_TRUE(browse->isVisible() && browse->isEnabled());
    EXPECT_EQ(ClassOfTheWindowAClickOpens(browse), QStringLiteral("QFileDialog"));
    background.reject();
}

TEST_F(DesignDialogsTest, HeaderFooterPresetBringsItsFontAndMarginsInPoints)
{
    const int face = FaceIndex(QStringLiteral("DejaVu Serif"));
    ASSERT_GE(face, 0);
    {
        CHeaderFooterDlg dialog(Design(), m_fonts.get(), 0, 0, Frame());
        dialog.FontBox()->setCurrentIndex(dialog.FontBox()->findData(face));
        dialog.SizeBox()->setCurrentIndex(dialog.SizeBox()->findData(20));
        dialog.TextEdit()->setText(QStringLiteral("Head"));
        dialog.Margins()->UnitBox()->setCurrentIndex(dialog.Margins()->UnitBox()->findData(design_units::kCentimetre));
        dialog.Margins()->Edit(0)->setValue(1.27);
        ASSERT_TRUE(dialog.SavePreset(QStringLiteral("hf"), false));
    }
    Design()->SetFont(PD_DESIGN_HEADER_FOOTER, nullptr, "", 9, 0, 0);
    CHeaderFooterDlg dialog(Design(), m_fonts.get(), 0, 0, Frame());
    dialog.ChoosePreset(dialog.PresetBox()->findText(QStringLiteral("hf")));
    float size = 0, left = 0, right = 0, top = 0, bottom = 0;
    ASSERT_NE(Design()->GetFont(PD_DESIGN_HEADER_FOOTER, &size, nullptr, nullptr), nullptr);
    EXPECT_EQ(size, 20.0f);
    EXPECT_STREQ(Design()->GetFontName(PD_DESIGN_HEADER_FOOTER), "DejaVu Serif");
    Design()->GetMargins(PD_DESIGN_HEADER_FOOTER, &left, &right, &top, &bottom);
    EXPECT_NEAR(top, 36.0f, 0.01f);
    EXPECT_STREQ(Design()->GetHeaderLeft(PD_DESIGN_HEADER_FOOTER), "Head");
}

TEST_F(DesignDialogsTest, BatesPresetBringsItsFontAndSize)
{
    const int face = FaceIndex(QStringLiteral("DejaVu Serif"));
    ASSERT_GE(face, 0);
    {
        CBatesDlg dialog(Design(), m_fonts.get(), 0, Frame());
        dialog.FontBox()->setCurrentIndex(dialog.FontBox()->findData(face));
        dialog.SizeBox()->setCurrentIndex(dialog.SizeBox()->findData(20));
        dialog.PrefixEdit()->setText(QStringLiteral("ORV"));
        ASSERT_TRUE(dialog.SavePreset(QStringLiteral("bates"), false));
    }
    Design()->SetFont(PD_DESIGN_BATES, nullptr, "", 9, 0, 0);
    CBatesDlg dialog(Design(), m_fonts.get(), 0, Frame());
    dialog.ChoosePreset(dialog.PresetBox()->findText(QStringLiteral("bates")));
    float size = 0;
    ASSERT_NE(Design()->GetFont(PD_DESIGN_BATES, &size, nullptr, nullptr), nullptr);
    EXPECT_EQ(size, 20.0f);
    EXPECT_STREQ(Design()->GetFontName(PD_DESIGN_BATES), "DejaVu Serif");
    EXPECT_EQ(dialog.PrefixEdit()->text(), QStringLiteral("ORV"));
}

TEST_F(DesignDialogsTest, BatesTokenOfTheDialogParsesBackToTheSameSettings)
{
    struct Case {
        const char* prefix;
        const char* start;
        const char* suffix;
        const char* token;
        int digits;
        long long number;
    } cases[] = {
        {"", "0001", "", "<<Bates Number#4#1>>", 4, 1},
        {"ABC-", "000250", "", "<<Bates Number#6#250#ABC->>", 6, 250},
        {"P", "7", "S", "<<Bates Number#4#7#P#S>>", 4, 7},
    };
    for (const Case& c : cases) {
        const QString token = CBatesDlg::BuildBatesToken(QString::fromUtf8(c.prefix), QString::fromUtf8(c.start),
                                                         QString::fromUtf8(c.suffix));
        EXPECT_EQ(token, QString::fromUtf8(c.token));
        orvend::engine::design::BatesFormat format;
        format.prefix = "stale";
        format.suffix = "stale";
        ASSERT_TRUE(orvend::engine::design::ParseBatesToken(token.toStdString(), &format));
        EXPECT_EQ(format.digits, c.digits);
        EXPECT_EQ(format.start, c.number);
        EXPECT_EQ(format.prefix, *c.prefix ? c.prefix : "stale");
        EXPECT_EQ(format.suffix, *c.suffix ? c.suffix : "stale");
    }
}

// "[Unspecified]" brings the dialog back to one number at the top left, starting at 0001: the
// positions the user had chosen before must not keep stamping.
TEST_F(DesignDialogsTest, BatesResetLeavesOneNumberAtTheTopLeftOnly)
{
    CBatesDlg dialog(Design(), m_fonts.get(), 0, Frame());
    dialog.Position(0)->click();
    for (int slot : {1, 3, 5})
        dialog.Position(slot)->click();
    dialog.PrefixEdit()->setText(QStringLiteral("ABC-"));
    dialog.StartEdit()->setText(QStringLiteral("000250"));
    ASSERT_STREQ(Design()->GetFooterRight(PD_DESIGN_BATES), "<<Bates Number#6#250#ABC->>");

    dialog.ChoosePreset(0);
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(dialog.Position(slot)->isChecked(), slot == 0) << slot;
    EXPECT_EQ(dialog.StartEdit()->text(), QStringLiteral("0001"));
    EXPECT_TRUE(dialog.PrefixEdit()->text().isEmpty());
    EXPECT_STREQ(Design()->GetHeaderLeft(PD_DESIGN_BATES), "<<Bates Number#4#1>>");
    for (const char* text : {Design()->GetHeaderCenter(PD_DESIGN_BATES), Design()->GetHeaderRight(PD_DESIGN_BATES),
                             Design()->GetFooterLeft(PD_DESIGN_BATES), Design()->GetFooterCenter(PD_DESIGN_BATES),
                             Design()->GetFooterRight(PD_DESIGN_BATES)})
        EXPECT_TRUE(text == nullptr || *text == 0) << text;
}

TEST(DesignUnits, ConvertBetweenTheSixUnits)
{
    using namespace design_units;
    EXPECT_NEAR(ConvertUnit(1, kCentimetre, kInch), 2.54f, 1e-4);
    EXPECT_NEAR(ConvertUnit(1, kPoint, kInch), 72.0f, 1e-3);
    EXPECT_NEAR(ConvertUnit(1, kPercent, kInch), 0.72f, 1e-4);
    EXPECT_NEAR(ConvertUnit(1, kPica, kInch), 6.02f, 1e-2);
    EXPECT_NEAR(ConvertUnit(100, kPercent, kPoint), 1.0f, 1e-4);
    EXPECT_NEAR(ConvertUnit(10, kPica, kMillimetre), 2.37f, 1e-2);
    EXPECT_EQ(ConvertUnit(3, 12345, kInch), 3.0f);
    EXPECT_NEAR(WatermarkUnitToPoints(WatermarkPointsToUnit(50, 2, 1), 2, 1), 50.0f, 1e-3);
}

TEST(DesignPageRange, PagesOfRangeWalkTheParity)
{
    EXPECT_EQ(PagesOfRange({1, 6, 1, 0}, 10), (QList<int>{2, 4, 6}));
    EXPECT_EQ(PagesOfRange({-1, -1, 0, 1}, 6), (QList<int>{1, 3, 5}));
    EXPECT_EQ(PagesOfRange({-1, -1, 1, 1}, 3), (QList<int>{0, 1, 2}));
    EXPECT_EQ(PagesOfRange({-1, -1, 0, 0}, 2), (QList<int>{0, 1}));
}

}  // namespace
