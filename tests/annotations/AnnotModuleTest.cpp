// The annotation module's registrations and its shared helpers: kind names, display dates, the
// 45° snap and the per-kind defaults in the settings.
#include <gtest/gtest.h>

#include "AnnotTestSupport.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotKinds.h"
#include "annotations/AnnotSetting.h"
#include "annotations/AnnotSettings.h"
#include "services/AppSettings.h"
#include "services/LangService.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IAnnotOperation.h"
#include "document/items/AnnotDocItem.h"

using namespace annot_test;

TEST(AnnotModuleTest, RegistersFourteenToolsThirteenHandlersAndTheAnnotObjectHandlerInOrder)
{
    CTestHost* host = Host();
    const QStringList expected = {"Ink",     "Eraser",   "Note",      "RectLink",  "Line",     "Rectangle", "Ellipse",
                                  "Polygon", "Polyline", "Highlight", "Underline", "Squiggly", "StrikeOut", "Caret"};
    for (const QString& name : expected)
        EXPECT_NE(host->FindTool(name.toLatin1().constData()), nullptr) << name.toStdString();
    EXPECT_EQ(host->GetAnnotHandlerCount(), 13);
    EXPECT_EQ(host->GetAnnotOperationCount(), 13);
    ASSERT_NE(host->FindObjectHandler(QStringLiteral("annot")), nullptr);
    const int kinds[] = {9, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14};
    const char* const names[] = {"Annot_Ink",     "Annot_StickNote", "Annot_Link",     "Annot_Line",    "Annot_Rect",
                                 "Annot_Ellipse", "Annot_Polygon",   "Annot_Polyline", "Annot_Comment", "Annot_Comment",
                                 "Annot_Comment", "Annot_Comment",   "Annot_Comment"};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(host->GetAnnotHandler(i)->GetType(), kinds[i]);
        EXPECT_EQ(host->GetAnnotOperation(i)->GetName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(host->GetAnnotHandlerByType(kinds[i]), host->GetAnnotHandler(i));
    }
    // Operations are found by name ignoring case; the paste goes to the first "Annot_" one.
    EXPECT_EQ(host->FindAnnotOperation(QStringLiteral("annot_ellipse")), host->GetAnnotOperation(5));
}

TEST(AnnotModuleTest, KindNamesOfTheTwoTables)
{
    EXPECT_EQ(GetAnnotTypeName(6), QStringLiteral("Annot_Ellipse"));
    EXPECT_EQ(GetAnnotTypeName(1), QStringLiteral("Annot_StickNote"));
    EXPECT_EQ(GetAnnotTypeName(16), QStringLiteral("Annot_Popup"));
    EXPECT_EQ(GetAnnotTypeName(29), QStringLiteral("Annot_APK"));
    EXPECT_EQ(GetAnnotTypeName(0), QString());
    EXPECT_EQ(GetAnnotTypeName(30), QString());
    for (int kind = 10; kind <= 14; ++kind)
        EXPECT_EQ(AnnotTypeToHandlerName(kind), QStringLiteral("Annot_Comment"));
    EXPECT_EQ(AnnotTypeToHandlerName(3), QStringLiteral("Annot_FreeText"));
    EXPECT_EQ(AnnotTypeToHandlerName(15), QString());
    EXPECT_EQ(GetAnnotKindName(10), QStringLiteral("高亮"));
    EXPECT_EQ(GetAnnotKindName(28), QStringLiteral("文本框"));
    EXPECT_EQ(GetAnnotKindName(29), QString());
}

TEST(AnnotModuleTest, DisplayDatesFillWhatTheTextGives)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"D:20240305090703+08'00'", "2024-03-05 09:07:03"},
        {"D:2024", "2024-00-00 00:00:00"},
        {"D:20240305", "2024-03-05 00:00:00"},
        {"no digits", "0000-00-00 00:00:00"},
        {"", "0000-00-00 00:00:00"},
        {"D:24x", "0024-00-00 00:00:00"},
        {"D:2024-03-05T09:07", "2024-03-05 09:07:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnnotHelpers::ParsePdfDateTime(c.text), QString::fromLatin1(c.shown)) << c.text;
    EXPECT_EQ(AnnotHelpers::ParsePdfDateTime(nullptr), QStringLiteral("0000-00-00 00:00:00"));
}

TEST(AnnotModuleTest, ShiftSnapsToTheNearestMultipleOf45Degrees)
{
    const QPoint press(100, 100);
    // 40 right and 35 down snaps to 45°: a 37 × 37 square (53.2 × 0.707, truncated).
    EXPECT_EQ(AnnotHelpers::SnapTo45Degrees(press, QPoint(140, 135)), QPoint(137, 137));
    // 30° from the horizontal goes to 45°, 20° to 0°.
    const double length = 100;
    const auto at = [&](double degrees) {
        const double r = degrees * 3.14159265358979 / 180;
        return QPoint(press.x() + int(length * std::cos(r)), press.y() - int(length * std::sin(r)));
    };
    const QPoint thirty = AnnotHelpers::SnapTo45Degrees(press, at(30));
    EXPECT_EQ(thirty.x() - press.x(), press.y() - thirty.y());
    const QPoint twenty = AnnotHelpers::SnapTo45Degrees(press, at(20));
    EXPECT_EQ(twenty.y(), press.y());
    EXPECT_EQ(AnnotHelpers::SnapTo45Degrees(press, QPoint(101, 100)), QPoint(101, 100));
}

// At start-up the annotation module is made before the language is loaded; a default is read when
// first used, so it is read from the section it is written to in the user's language and a change
// made in English is there again at the next start.
TEST(AnnotModuleTest, ADefaultChangedInEnglishIsReadBackAtTheNextStart)
{
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        FreeLanguage();
        CAnnotSettings settings;
        LoadLanguage(10);
        ASSERT_EQ(GetCurrentLanguageId(), 10) << "the English language file is installed by the build";
        CAnnotSetting* ellipse = settings.GetAt(6);
        if (start == 0) {
            ellipse->opacity = 0.3f;
            ellipse->Save(6);
        } else {
            EXPECT_FLOAT_EQ(ellipse->opacity, 0.3f);
        }
    }
    FreeLanguage();
}

TEST(AnnotModuleTest, DefaultsPerKindAndTheirStore)
{
    CAnnotSettings settings;
    EXPECT_EQ(settings.GetAt(10)->borderColor, 0x36EEFF);
    EXPECT_EQ(settings.GetAt(10)->fillColor, 0x36EEFF);
    EXPECT_FLOAT_EQ(settings.GetAt(10)->opacity, 1.0f);
    EXPECT_EQ(settings.GetAt(10)->borderWidth, 1);
    EXPECT_FLOAT_EQ(settings.GetAt(1)->opacity, 0.8f);
    EXPECT_EQ(settings.GetAt(11)->borderColor, 0x008000);
    EXPECT_EQ(settings.GetAt(14)->borderColor, 0x800080);
    // Rectangles and ellipses are outlines until the user chooses a fill; polygons keep theirs.
    EXPECT_EQ(settings.GetAt(5)->borderColor, 0x0000FF);
    EXPECT_EQ(settings.GetAt(5)->fillColor, -1);
    EXPECT_EQ(settings.GetAt(6)->fillColor, -1);
    EXPECT_EQ(settings.GetAt(7)->fillColor, 0x0000FF);
    EXPECT_EQ(settings.GetAt(10)->author, CAnnotSettings::UserName());

    // The opacity keeps one decimal; an empty author stays empty.
    CAnnotSetting* ellipse = settings.GetAt(6);
    ellipse->opacity = 0.55f;
    ellipse->author = QStringLiteral("");
    ellipse->Save(6);
    EXPECT_EQ(CAppSettings().GetInt(CAnnotSetting::SectionOf(6), QStringLiteral("Opacity"), -1), 5);
    CAnnotSetting reread;
    reread.author = QStringLiteral("someone");
    reread.Load(6);
    EXPECT_FLOAT_EQ(reread.opacity, 0.5f);
    EXPECT_TRUE(reread.author.isEmpty());
    EXPECT_EQ(CAnnotSetting::SectionOf(10), QStringLiteral("AnnotSetting\\高亮"));
}
