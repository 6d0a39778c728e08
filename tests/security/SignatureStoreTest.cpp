// The signature store, the new-signature dialog's surfaces and the grip geometry of the
// signature tool, on their own (real files in the test's temporary home, the real engine).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include "editing/ObjectGrips.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "security/DrawSignWnd.h"
#include "security/ImgSignWnd.h"
#include "security/PlaceSignDlg.h"
#include "security/PlaceSignTool.h"
#include "security/SignGrips.h"
#include "security/SignSlotButton.h"
#include "security/SignaturePane.h"
#include <QLabel>
#include "security/SignatureStore.h"

namespace {

// The engine for the tests that do not start the program.
class EngineScope {
public:
    EngineScope() : m_loaded(!PDF_IsSDKLoaded() && PDF_LoadSDK(nullptr) == 0) {}
    ~EngineScope()
    {
        if (m_loaded)
            PDF_UnLoadSDK();
    }

private:
    bool m_loaded;
};

QImage Solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class SignatureStoreTest : public testing::Test {
protected:
    EngineScope engine;
    void SetUp() override
    {
        QString error;
        folder = CSignatureStore::Folder(&error);
        ASSERT_FALSE(folder.isEmpty()) << error.toStdString();
        QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(name);
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const QString& name) const
    {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList Names() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString folder;
};

TEST_F(SignatureStoreTest, TheStoreLivesInTheUsersDataFolder)
{
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/OrvendPDF/PlaceSign");
    EXPECT_TRUE(folder.startsWith(QDir::homePath()) || !qEnvironmentVariableIsEmpty("XDG_DATA_HOME"));
}

TEST_F(SignatureStoreTest, ANewSignatureIsTheNewestOfFiveAndForeignFilesAreNeverTouched)
{
    for (int n = 1; n <= 5; ++n)
        Write(QStringLiteral("%1.pdf").arg(n), QByteArray("old ") + QByteArray::number(n));
    const QStringList foreign = {"0.pdf", "7.pdf", "a.pdf", "10.pdf", "sign.pdf"};
    for (const QString& name : foreign)
        Write(name, "foreign " + name.toUtf8());

    QString error;
    const QString stored = CSignatureStore::StorePicture(Solid(60, 20, Qt::blue), &error);
    ASSERT_EQ(stored.toStdString(), CSignatureStore::SlotPath(folder, 1).toStdString()) << error.toStdString();
    EXPECT_TRUE(Read("1.pdf").startsWith("%PDF"));
    for (int n = 2; n <= 5; ++n)
        EXPECT_EQ(Read(QStringLiteral("%1.pdf").arg(n)), QByteArray("old ") + QByteArray::number(n - 1));
    for (const QString& name : foreign)
        EXPECT_EQ(Read(name), "foreign " + name.toUtf8()) << name.toStdString();
    // No temporary name is left behind, and nothing else appeared.
    EXPECT_EQ(Names().size(), 5 + foreign.size());
    EXPECT_EQ(CSignatureStore::Count(folder), 5);
}

TEST_F(SignatureStoreTest, GapsStayGapsAndForeignFilesNeverCountAsSignatures)
{
    Write("1.pdf", "one");
    Write("3.pdf", "three");
    Write("a.pdf", "foreign");
    Write("7.pdf", "foreign");
    EXPECT_EQ(CSignatureStore::Count(folder), 2);
    QString error;
    ASSERT_FALSE(CSignatureStore::StorePicture(Solid(10, 10, Qt::red), &error).isEmpty());
    EXPECT_EQ(Read("2.pdf"), "one");
    EXPECT_EQ(Read("4.pdf"), "three");
    EXPECT_EQ(Read("7.pdf"), "foreign");
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("8.pdf")));
    const QList<QString> slots = CSignatureStore::Slots(folder);
    EXPECT_FALSE(slots[0].isEmpty());
    EXPECT_TRUE(slots[2].isEmpty());
    EXPECT_EQ(CSignatureStore::Count(folder), 3);
}

TEST_F(SignatureStoreTest, AFailedSaveIsReportedAndLeavesTheStoreAsItWas)
{
    for (int n = 1; n <= 5; ++n)
        Write(QStringLiteral("%1.pdf").arg(n), QByteArray::number(n));
    // An engine document without pages cannot be written as a signature.
    EngineRef<IPD_Document> empty(PDSDK_NewDocument());
    QString error;
    EXPECT_TRUE(CSignatureStore::StoreDocument(empty.get(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Read(QStringLiteral("%1.pdf").arg(n)), QByteArray::number(n));
    EXPECT_EQ(Names().size(), 5);
    // Nothing to store is said, not stored.
    EXPECT_TRUE(CSignatureStore::StorePicture(QImage(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SignatureStoreTest, AMissingStoreFolderStopsWithAMessage)
{
    // A file where the store's parent folder should be: the folder cannot be made.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir(data + "/OrvendPDF").removeRecursively();
    QFile blocker(data + "/OrvendPDF");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_TRUE(CSignatureStore::Folder(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(CSignatureStore::StorePicture(Solid(10, 10, Qt::red), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(CSignatureStore::Slots(QString()).value(0).isEmpty());
    QFile::remove(data + "/OrvendPDF");
}

TEST_F(SignatureStoreTest, ThePictureGoesToAPrivateTemporaryFileThatIsRemovedAfterUse)
{
    // A temporary folder of this test's own: other test processes make and remove their own
    // signature pictures in the shared one while this one counts them.
    QTemporaryDir privateTemp;
    ASSERT_TRUE(privateTemp.isValid());
    const QByteArray sharedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(privateTemp.path()));
    struct RestoreTemp {
        QByteArray value;
        ~RestoreTemp() { value.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", value); }
    } restore{sharedTemp};
    ASSERT_EQ(QDir::tempPath(), privateTemp.path());
    QString path;
    {
        QTemporaryFile file;
        ASSERT_TRUE(CSignatureStore::WritePrivatePicture(Solid(8, 8, Qt::black), &file));
        path = file.fileName();
        EXPECT_TRUE(path.startsWith(QDir::tempPath()));
        EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                              QFileDevice::WriteOther),
                  QFileDevice::Permissions());
        EXPECT_FALSE(QImage(path).isNull());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    const QStringList before = QDir::temp().entryList({"orvend-signature-*"}, QDir::Files);
    QString error;
    ASSERT_FALSE(CSignatureStore::StorePicture(Solid(8, 8, Qt::black), &error).isEmpty());
    EXPECT_EQ(QDir::temp().entryList({"orvend-signature-*"}, QDir::Files), before);
}

TEST(SignatureSurfaces, TheTypedSignatureIsDrawnNotGrabbedFromTheScreen)
{
    // The dialog is never shown: a picture taken from the screen would be empty.
    CPlaceSignDlg dialog;
    dialog.TextBox()->setText(QStringLiteral("Ann Lee"));
    const QImage picture = dialog.CurrentPicture();
    ASSERT_FALSE(picture.isNull());
    const QFontMetrics metrics(dialog.TextBox()->font());
    EXPECT_GE(picture.width(), metrics.horizontalAdvance(QStringLiteral("Ann Lee")));
    EXPECT_LT(picture.width(), dialog.TextBox()->width() + metrics.horizontalAdvance(QStringLiteral("Ann Lee")));
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qAlpha(picture.pixel(x, y)) > 128 && qGray(picture.pixel(x, y)) < 64;
    EXPECT_GT(ink, 50);
    // Blank text is nothing to store.
    dialog.TextBox()->setText(QStringLiteral("   "));
    EXPECT_TRUE(dialog.CurrentPicture().isNull());
    EXPECT_EQ(CPlaceSignDlg::SignatureFont(1.5).pixelSize(), 144);
    EXPECT_EQ(CPlaceSignDlg::SignatureFont(1.0).pixelSize(), 96);
}

TEST(SignatureSurfaces, RepaintsNeverChangeTheDrawing)
{
    CDrawSignWnd canvas;
    canvas.resize(300, 120);
    canvas.show();
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseMove(&canvas, QPoint(150, 80));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(280, 30));
    const QImage first = canvas.Picture();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(298, 118));
    for (int i = 0; i < 3; ++i) {
        canvas.hide();
        canvas.show();
        canvas.repaint();
        // A release without a press leaves the drawing as it is.
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }
    EXPECT_EQ(canvas.Picture(), first);
    // What the canvas shows is the drawing, one pixel in from the frame.
    const QImage shown = canvas.grab().toImage();
    EXPECT_LT(qGray(shown.pixel(21, 21)), 100);
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0x7D7D7Du);
    canvas.Clear();
    EXPECT_TRUE(canvas.Picture().isNull());
}

TEST(SignatureSurfaces, APictureIsCentredAndNeverEnlarged)
{
    const QRect inner(1, 1, 500, 100);
    EXPECT_EQ(CImgSignWnd::PlacePicture(inner, QSize(1000, 500)), QRect(151, 1, 200, 100));
    EXPECT_EQ(CImgSignWnd::PlacePicture(inner, QSize(100, 50)), QRect(201, 26, 100, 50));
}

TEST(SignatureSurfaces, ApplyWithNothingToStoreKeepsTheDialogOpen)
{
    CPlaceSignDlg dialog;
    dialog.SetMode(CPlaceSignDlg::kDrawn);
    EXPECT_FALSE(dialog.Apply());
    EXPECT_EQ(dialog.result(), 0);
    dialog.SetMode(CPlaceSignDlg::kTyped);
    dialog.TextBox()->setText("x");
    dialog.ClearCurrent();
    EXPECT_FALSE(dialog.Apply());
    EXPECT_TRUE(dialog.ResultPath().isEmpty());
}

TEST(SignatureGeometry, PlacedSizesAreHalfThePageWithinTwoHundred)
{
    struct Case {
        float w, h;
        QSize placed;
    } const cases[] = {{600, 300, {200, 100}}, {1000, 500, {200, 100}}, {500, 1000, {100, 200}},
                       {300, 300, {150, 150}}, {100, 60, {50, 30}}};
    for (const Case& c : cases)
        EXPECT_EQ(CPlaceSignTool::PlacedSize(c.w, c.h), c.placed) << c.w << "x" << c.h;
}

TEST(SignatureGeometry, GripDragsResizeAndShiftKeepsTheRatioEvenOfAnEmptyBox)
{
    using namespace ObjectGrips;
    const QRect r(QPoint(100, 100), QPoint(299, 199));  // 200 × 100
    EXPECT_EQ(SignGrips::Resize(r, kTopLeft, QPoint(150, 140), true), QRect(QPoint(150, 125), QPoint(299, 199)));
    EXPECT_EQ(SignGrips::Resize(r, kBottomRight, QPoint(400, 120), true), QRect(QPoint(100, 100), QPoint(399, 249)));
    EXPECT_EQ(SignGrips::Resize(r, kBottomRight, QPoint(400, 120), false), QRect(QPoint(100, 100), QPoint(399, 119)));
    EXPECT_EQ(SignGrips::Resize(r, kRight, QPoint(500, 0), false), QRect(QPoint(100, 100), QPoint(499, 199)));
    EXPECT_EQ(SignGrips::Move(r, QPoint(10, 10), QPoint(30, 5)), r.translated(20, -5));
    // A box of no width or height: Shift has no ratio to keep and divides by nothing.
    const QRect flat(100, 100, 0, 50);
    const QRect resized = SignGrips::Resize(flat, kBottomRight, QPoint(160, 170), true);
    EXPECT_EQ(resized, QRect(QPoint(100, 100), QPoint(159, 169)));
    const QRect line(100, 100, 80, 0);
    EXPECT_EQ(SignGrips::Resize(line, kTop, QPoint(120, 60), true), QRect(QPoint(100, 60), QPoint(179, 99)));
    EXPECT_EQ(SignGrips::Resize(line, kLeft, QPoint(90, 60), true).width(), 90);
}

TEST(SignaturePaneTest, TheNoSignaturePictureIsClearedAndTheHintAgreesWithTheStore)
{
    EngineScope engine;
    const QImage picture = CSignaturePane::MakeNoSignaturePicture(QStringLiteral("/nonexistent/nosigner.pdf"), QSize(40, 30));
    ASSERT_EQ(picture.size(), QSize(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(picture.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
    const QString folder = CSignatureStore::Folder();
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        dir.remove(name);
    // Foreign files do not hide an empty store, nor real signatures.
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CSignaturePane pane(nullptr);
    EXPECT_EQ(pane.ScanStore(), 0);
    EXPECT_TRUE(pane.Hint()->text().contains(QString::number(CSignatureStore::kSlots)));
    QString error;
    ASSERT_FALSE(CSignatureStore::StorePicture(Solid(40, 20, Qt::blue), &error).isEmpty());
    EXPECT_EQ(pane.ScanStore(), 1);
    EXPECT_FALSE(pane.Slot(0)->File().isEmpty());
    EXPECT_FALSE(pane.Slot(0)->Picture().isNull());
    EXPECT_TRUE(pane.Slot(1)->File().isEmpty());
}

}  // namespace
