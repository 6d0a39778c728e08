// The engine's work bounds come from the user's settings file at start-up.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "services/AppSettings.h"
#include "engine/PDSDK.h"
#include "engine/PDSDK_Bounds.h"
#include "program/OrvendPDFApp.h"

namespace {

class WorkBoundsSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = CAppSettings::SettingsFilePath();
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly))
            m_before = file.readAll();
        // What an earlier run in this process may have left behind: start-up sets every bound.
        const PD_WorkBounds odd{1, 2, 3, 4};
        PDSDK_SetWorkBounds(&odd);
    }
    void TearDown() override
    {
        CAppSettings().DeleteSection(QStringLiteral("CmnSettings\\WorkBounds"));
        PDSDK_SetWorkBounds(nullptr);
    }
    // Adds the lines to the settings file as a user's editor would.
    void AppendToSettingsFile(const QByteArray& lines)
    {
        QDir().mkpath(QFileInfo(m_path).path());
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(m_before + "\n" + lines);
    }
    // The bounds in force while a started program runs.
    static PD_WorkBounds BoundsAfterStartUp()
    {
        COrvendPDFApp app;
        EXPECT_TRUE(app.InitInstance({}));
        const PD_WorkBounds bounds = PDSDK_GetWorkBounds();
        app.ExitInstance();
        return bounds;
    }

    QString m_path;
    QByteArray m_before;
};

TEST_F(WorkBoundsSettingsTest, StartUpTakesTheBoundsFromTheSettingsFile)
{
    AppendToSettingsFile("[CmnSettings\\WorkBounds]\n"
                         "\"PageMilliseconds\"=dword:000001f4\n"
                         "\"PageMegabytes\"=\"64\"\n"
                         "\"OpenMilliseconds\"=dword:00000000\n"
                         "\"OpenMegabytes\"=dword:00000100\n");
    const PD_WorkBounds bounds = BoundsAfterStartUp();
    EXPECT_EQ(500, bounds.pageMilliseconds);
    EXPECT_EQ(64, bounds.pageMegabytes);
    EXPECT_EQ(0, bounds.openMilliseconds) << "0 is no bound";
    EXPECT_EQ(256, bounds.openMegabytes);
}

// Values a damaged or hand-edited file may hold never lift a bound: each gives the default.
TEST_F(WorkBoundsSettingsTest, DamagedValuesGiveTheDefaults)
{
    AppendToSettingsFile("[CmnSettings\\WorkBounds]\n"
                         "\"PageMilliseconds\"=\"-5\"\n"
                         "\"PageMegabytes\"=\"a lot\"\n"
                         "\"OpenMilliseconds\"=hex:01,02\n"
                         "\"OpenMegabytes\"=\"99999999999\"\n");
    const PD_WorkBounds defaults;
    const PD_WorkBounds bounds = BoundsAfterStartUp();
    EXPECT_EQ(defaults.pageMilliseconds, bounds.pageMilliseconds);
    EXPECT_EQ(defaults.pageMegabytes, bounds.pageMegabytes);
    EXPECT_EQ(defaults.openMilliseconds, bounds.openMilliseconds);
    EXPECT_EQ(defaults.openMegabytes, bounds.openMegabytes);
}

TEST_F(WorkBoundsSettingsTest, WithoutSettingsTheEngineDefaultsHold)
{
    const PD_WorkBounds defaults;
    const PD_WorkBounds bounds = BoundsAfterStartUp();
    EXPECT_EQ(defaults.pageMilliseconds, bounds.pageMilliseconds);
    EXPECT_EQ(defaults.pageMegabytes, bounds.pageMegabytes);
    EXPECT_EQ(defaults.openMilliseconds, bounds.openMilliseconds);
    EXPECT_EQ(defaults.openMegabytes, bounds.openMegabytes);
}

}  // namespace
