// The translation services' secret keys: out of the settings file into the desktop keyring when
// one runs, and left where the user wrote them when none does.
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "online/SecretStore.h"
#include "online/TranslatorSettings.h"
#include "services/AppSettings.h"

namespace {

// Writes the services' keys into the application settings, loads them through TranslatorSettings
// and checks where each secret ends up. One test needs a session without a keyring and expects the
// key to stay in the settings. The other needs a running keyring and searches the raw text of the
// settings files, so that a leftover copy shows. Both use the section named here, and the keyring
// test ends by removing its three keyring entries.
const QString kSection = QStringLiteral("Online\\Translate");

// The text of every settings file of the test's user folder.
QByteArray SettingsFilesText()
{
    // A file that cannot be opened adds nothing, so the text is empty when neither path exists.
    QByteArray text;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& path : {config + QStringLiteral("/OrvendPDF/OrvendPDF.ini"), config + QStringLiteral("/OrvendPDF.ini")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

TEST(TranslationKeys, WithoutAKeyringTheKeysStayWhereTheUserWroteThem)
{
    CAppSettings().WriteString(kSection, QStringLiteral("GoogleKey"), QStringLiteral("g-key-1"));
    QString ignored;
    // Load below may move the key when a keyring runs, so the test stops here unless there is
    // none.
    ASSERT_EQ(CSecretStore::Read(QStringLiteral("Translate/GoogleKey"), &ignored), CSecretStore::Result::NoKeyring);
    EXPECT_EQ(TranslatorSettings::Load().googleKey, QStringLiteral("g-key-1"));
    EXPECT_EQ(CAppSettings().GetString(kSection, QStringLiteral("GoogleKey"), QString()), QStringLiteral("g-key-1"));
}

TEST(TranslationKeysKeyring, TheKeysMoveIntoTheKeyringAndLeaveTheSettingsFile)
{
    QString stored;
    if (CSecretStore::Read(QStringLiteral("Translate/GoogleKey"), &stored) == CSecretStore::Result::NoKeyring) {
        // With the variable set, the run was promised a keyring, so a missing one is a failure and
        // not a skip.
        ASSERT_EQ(qgetenv("ORVEND_TEST_KEYRING"), QByteArray()) << "the keyring session has no keyring";
        GTEST_SKIP() << "runs in its own keyring session (TranslationKeysKeyring.InAKeyringSession)";
    }
    CAppSettings settings;
    settings.WriteString(kSection, QStringLiteral("GoogleKey"), QStringLiteral("g-key-1"));
    settings.WriteString(kSection, QStringLiteral("BaiduAppId"), QStringLiteral("20240101"));
    settings.WriteString(kSection, QStringLiteral("BaiduSecret"), QStringLiteral("b-secret-1"));
    settings.WriteString(kSection, QStringLiteral("YoudaoSecret"), QStringLiteral("y-secret-1"));

    TranslatorSettings loaded = TranslatorSettings::Load();
    EXPECT_EQ(loaded.googleKey, QStringLiteral("g-key-1"));
    EXPECT_EQ(loaded.baiduSecret, QStringLiteral("b-secret-1"));
    EXPECT_EQ(loaded.youdaoSecret, QStringLiteral("y-secret-1"));
    const QByteArray file = SettingsFilesText();
    // Finding the app id also proves that a settings file was really read; on an empty text the
    // checks for absent secrets below would pass for nothing.
    EXPECT_TRUE(file.contains("20240101")) << "an app id is no secret and stays";
    for (const char* secret : {"g-key-1", "b-secret-1", "y-secret-1"})
        EXPECT_FALSE(file.contains(secret)) << secret;
    ASSERT_EQ(CSecretStore::Read(QStringLiteral("Translate/BaiduSecret"), &stored), CSecretStore::Result::Ok);
    EXPECT_EQ(stored, QStringLiteral("b-secret-1"));

    // Read back from the keyring; a key the user writes anew replaces the stored one.
    EXPECT_EQ(TranslatorSettings::Load().googleKey, QStringLiteral("g-key-1"));
    CAppSettings().WriteString(kSection, QStringLiteral("GoogleKey"), QStringLiteral("g-key-2"));
    EXPECT_EQ(TranslatorSettings::Load().googleKey, QStringLiteral("g-key-2"));
    // The first load takes the new key out of the settings, so this second one can only get it
    // from the keyring.
    EXPECT_EQ(TranslatorSettings::Load().googleKey, QStringLiteral("g-key-2"));
    EXPECT_FALSE(SettingsFilesText().contains("g-key-2"));

    for (const char* name : {"Translate/GoogleKey", "Translate/BaiduSecret", "Translate/YoudaoSecret"})
        EXPECT_EQ(CSecretStore::Remove(QLatin1String(name)), CSecretStore::Result::Ok) << name;
    // With the keyring entries gone, an empty key shows that no copy was left to fall back on.
    EXPECT_EQ(TranslatorSettings::Load().googleKey, QString());
}

}  // namespace
