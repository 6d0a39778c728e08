#include "service/JsonFields.h"

#include "service/Utf8Text.h"

bool JsonFields::AsText(const Json::Value& value, std::string& out) {
    if (value.isArray() || value.isObject()) return false;
    out = value.isNull() ? std::string() : value.asString();
    // An escape ("\udcff") can make a text that is not UTF-8 of a body that is.
    return IsUtf8(out);
}

std::string JsonFields::Text(const char* name, bool required) {
    if (!m_object.isObject()) return {};
    const Json::Value& value = m_object[name];
    std::string out;
    if (!AsText(value, out) || (required && value.isNull())) m_ok = false;
    return out;
}
