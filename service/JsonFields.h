#pragma once
// Reads the fields of a client's JSON object by their type. jsoncpp's asString() throws on an
// array or an object, which would turn a client's mistake into a failure of the service; here a
// field of the wrong type fails the read instead, so that the request is refused as malformed.
#include <json/json.h>

#include <string>

class JsonFields {
public:
    explicit JsonFields(const Json::Value& object) : m_object(object), m_ok(object.isObject()) {}

    // A text field: absent or null reads as "", a number or a boolean as its text; an array or
    // an object fails the read. required: absent or null fails it too.
    std::string Text(const char* name, bool required = false);
    // The same reading for one value (an element of an array); false for an array or an object.
    static bool AsText(const Json::Value& value, std::string& out);
    // False once any field read so far had the wrong type, or the whole was no object.
    bool Ok() const { return m_ok; }

private:
    const Json::Value& m_object;
    bool m_ok;
};
