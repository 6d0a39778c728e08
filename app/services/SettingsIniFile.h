#pragma once
// The in-memory form of the settings file: sections with nested sub-sections and typed values.
//
// File format (UTF-8), registry-export style so that every value keeps its type:
//   [CmnSettings\Lan]
//   "lang_id"="10d"
//   "Page"=dword:00000003
//   "Blob"=hex:01,ff
// Section paths use "\" between levels; a section is present when it is written explicitly or
// when one of its descendants is. Section and value names compare ignoring case and keep the
// spelling they were first written with.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

struct SettingsValue {
    enum class Kind { String, Int, Binary };
    Kind kind = Kind::String;
    QString text;
    int32_t number = 0;
    QByteArray bytes;
};

class CSettingsIniFile {
public:
    static CSettingsIniFile Parse(const QByteArray& utf8);
    QByteArray Serialise() const;

    // "A\\B\\" and "A\B" name the same section; "" when the path has no name in it.
    static QString NormaliseSection(const QString& section);

    const SettingsValue* Find(const QString& section, const QString& name) const;
    void Set(const QString& section, const QString& name, const SettingsValue& value);
    void SetInt(const QString& section, const QString& name, int32_t value);
    void SetString(const QString& section, const QString& name, const QString& value);
    // Return whether anything was removed.
    bool RemoveValue(const QString& section, const QString& name);
    bool RemoveTree(const QString& section);
    // Makes an empty section when it is not present. Returns whether it was added.
    bool AddSection(const QString& section);

    bool HasSection(const QString& section) const;
    // Names of the immediate sub-sections, sorted ignoring case.
    QStringList ChildSections(const QString& section) const;
    // Value names of the section in the order they were first written.
    QStringList ValueNames(const QString& section) const;

private:
    struct Section {
        QString path;
        std::vector<std::pair<QString, SettingsValue>> values;
    };
    Section* FindSection(const QString& normalised);
    const Section* FindSection(const QString& normalised) const;
    Section& SectionFor(const QString& normalised);

    std::vector<Section> m_sections;
};
