#include "online/SecretStore.h"

#include <libsecret/secret.h>

namespace {

// One item per name, labelled for the user's keyring manager.
const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        "org.orvend.OrvendPDF.Secret",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Any error of the keyring call: no bus, no service, a locked keyring whose prompt failed.
CSecretStore::Result Failed(GError* error)
{
    g_error_free(error);
    return CSecretStore::Result::NoKeyring;
}

} // namespace

CSecretStore::Result CSecretStore::Read(const QString& name, QString* value)
{
    GError* error = nullptr;
    const QByteArray key = name.toUtf8();
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "name", key.constData(), nullptr);
    if (error)
        return Failed(error);
    if (!found)
        return Result::NotFound;
    *value = QString::fromUtf8(found);
    secret_password_free(found);
    return Result::Ok;
}

CSecretStore::Result CSecretStore::Write(const QString& name, const QString& value)
{
    GError* error = nullptr;
    const QByteArray key = name.toUtf8();
    const QByteArray label = QByteArrayLiteral("OrvendPDF: ") + key;
    const QByteArray secret = value.toUtf8();
    secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.constData(), nullptr,
                               &error, "name", key.constData(), nullptr);
    return error ? Failed(error) : Result::Ok;
}

CSecretStore::Result CSecretStore::Remove(const QString& name)
{
    GError* error = nullptr;
    const QByteArray key = name.toUtf8();
    const gboolean removed = secret_password_clear_sync(Schema(), nullptr, &error, "name", key.constData(), nullptr);
    if (error)
        return Failed(error);
    return removed ? Result::Ok : Result::NotFound;
}
