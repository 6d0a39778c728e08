#include "online/TranslatorSettings.h"

#include "online/SecretStore.h"
#include "online/TranslateLanguages.h"
#include "services/AppSettings.h"

namespace {

const QString kTranslatorSection = QStringLiteral("Online\\Translate");

// A secret key of a service. The user writes it into the settings file; once a keyring takes
// it, it leaves the file and is read from the keyring. Without a keyring it stays in the file
// (readable by its owner only), the one place the user can keep it then.
QString Secret(const char* name)
{
    CAppSettings settings;
    const QString key = QLatin1String(name);
    const QString typed = settings.GetString(kTranslatorSection, key, QString()).trimmed();
    if (!typed.isEmpty()) {
        if (CSecretStore::Write(QStringLiteral("Translate/") + key, typed) == CSecretStore::Result::Ok)
            settings.DeleteValue(kTranslatorSection, key);
        return typed;
    }
    QString stored;
    return CSecretStore::Read(QStringLiteral("Translate/") + key, &stored) == CSecretStore::Result::Ok ? stored
                                                                                                   : QString();
}

void KeepSecret(const char* name, const QString& value)
{
    CAppSettings settings;
    const QString key = QLatin1String(name);
    const QString stored = QStringLiteral("Translate/") + key;
    if (value.isEmpty()) {
        CSecretStore::Remove(stored);
        settings.DeleteValue(kTranslatorSection, key);
    } else if (CSecretStore::Write(stored, value) == CSecretStore::Result::Ok) {
        settings.DeleteValue(kTranslatorSection, key);
    } else {
        settings.WriteString(kTranslatorSection, key, value);
    }
}

}  // namespace

void TranslatorSettings::SaveKeys(const TranslatorSettings& values)
{
    CAppSettings settings;
    settings.WriteString(kTranslatorSection, QStringLiteral("BaiduAppId"), values.baiduAppId);
    settings.WriteString(kTranslatorSection, QStringLiteral("YoudaoAppKey"), values.youdaoAppKey);
    KeepSecret("GoogleKey", values.googleKey);
    KeepSecret("BaiduSecret", values.baiduSecret);
    KeepSecret("YoudaoSecret", values.youdaoSecret);
}

TranslatorSettings TranslatorSettings::Load()
{
    const CAppSettings settings;
    auto text = [&settings](const char* name, const char* fallback = "") {
        return settings.GetString(kTranslatorSection, QLatin1String(name), QLatin1String(fallback)).trimmed();
    };
    TranslatorSettings values;
    values.googleAddress = text("GoogleAddress", "https://translation.googleapis.com");
    values.baiduAddress = text("BaiduAddress", "https://fanyi-api.baidu.com");
    values.youdaoAddress = text("YoudaoAddress", "https://openapi.youdao.com");
    values.googleKey = Secret("GoogleKey");
    values.baiduAppId = text("BaiduAppId");
    values.baiduSecret = Secret("BaiduSecret");
    values.youdaoAppKey = text("YoudaoAppKey");
    values.youdaoSecret = Secret("YoudaoSecret");
    values.timeoutSeconds = qBound(1, settings.GetInt(kTranslatorSection, QStringLiteral("TimeoutSeconds"), 20), 600);
    return values;
}

bool TranslatorSettings::HasKeys(int service) const
{
    switch (service) {
    case translate::kGoogle: return !googleKey.isEmpty();
    case translate::kBaidu: return !baiduAppId.isEmpty() && !baiduSecret.isEmpty();
    case translate::kYoudao: return !youdaoAppKey.isEmpty() && !youdaoSecret.isEmpty();
    default: return false;
    }
}

QString TranslatorSettings::Address(int service) const
{
    QString address;
    switch (service) {
    case translate::kGoogle: address = googleAddress; break;
    case translate::kBaidu: address = baiduAddress; break;
    case translate::kYoudao: address = youdaoAddress; break;
    default: break;
    }
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}
