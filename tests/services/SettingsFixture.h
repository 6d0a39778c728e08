#pragma once
// Gives each test its own empty configuration folder, so that settings written by one test
// never reach another.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include "services/AppSettings.h"
#include "common/TestEnvironment.h"

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = qgetenv("XDG_CONFIG_HOME");
        m_configDir = QString::fromStdString(orvend::test::MakeScratchDir("config-"));
        qputenv("XDG_CONFIG_HOME", m_configDir.toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_previous); }

    static QByteArray SettingsFileBytes()
    {
        QFile file(CAppSettings::SettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the file as an editor would (a new file renamed over the old one).
    static void WriteSettingsFile(const QByteArray& bytes)
    {
        const QString path = CAppSettings::SettingsFilePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.commit());
    }

    QString m_configDir;

private:
    QByteArray m_previous;
};
