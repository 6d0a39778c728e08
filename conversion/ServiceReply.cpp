#include "conversion/ServiceReply.h"

#include <QUrl>

#include <memory>

namespace ServiceReply {

bool ParseObject(const QByteArray& text, Json::Value* reply)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return !text.isEmpty() && reader->parse(text.constData(), text.constData() + text.size(), reply, &errors) &&
           reply->isObject();
}

QString Text(const Json::Value& value)
{
    return value.isString() ? QString::fromStdString(value.asString()) : QString();
}

QString Query(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString OcrLanguages(const QString& chosen)
{
    return chosen.isEmpty() ? QStringLiteral("English,ChinesePRC,") : chosen;
}

}  // namespace ServiceReply
