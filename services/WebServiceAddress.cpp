#include "services/WebServiceAddress.h"

#include "services/AppSettings.h"

#include <QUrl>

namespace {

const char* const kSection = "Online";
const char* const kName = "ServiceAddress";
const char* const kEnvironment = "ORVEND_SERVICE_ADDRESS";

QString Trimmed(QString address) {
    address = address.trimmed();
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

} // namespace

bool IsUsableServiceAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") &&
        (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost"));
}

QString WebServiceSite() {
    QString address = Trimmed(qEnvironmentVariable(kEnvironment));
    if (address.isEmpty())
        address = Trimmed(CAppSettings().GetString(QLatin1String(kSection), QLatin1String(kName)));
    return IsUsableServiceAddress(address) ? address : QString();
}

QString WebServiceApiBase() {
    const QString site = WebServiceSite();
    return site.isEmpty() ? QString() : site + QStringLiteral("/orvend-api");
}
