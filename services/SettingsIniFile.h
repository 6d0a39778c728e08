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
//
// Nothing the program did not change is lost in a round trip: a line the parser does not
// understand (a comment, a damaged value, text before the first section) is kept as it stood,
// and a line that is not valid UTF-8 is read as Latin-1 but written back byte for byte until
// its value is changed.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct SettingsValue {
    enum class Kind { String, Int, Binary };
    Kind kind = Kind::String;
    QString text;
    int32_t number = 0;
    QByteArray bytes;

    bool operator==(const SettingsValue& other) const;
};

class CSettingsIniFile {
public:
    static CSettingsIniFile Parse(const QByteArray& bytes);
    QByteArray Serialise() const;

    // True when the bytes are no settings file at all: they hold a NUL byte (UTF-16, UTF-32,
    // binary data) or text without a single section line. Such a file is not rewritten in place:
    // the store keeps it aside first.
    bool IsUnreadable() const { return m_unreadable; }

    // "A\\B\\" and "A\B" name the same section; "" when the path has no name in it.
    static QString NormaliseSection(const QString& section);

    const SettingsValue* Find(const QString& section, const QString& name) const;
    // The setters return whether the contents changed (writing the stored value again does not).
    bool Set(const QString& section, const QString& name, const SettingsValue& value);
    bool SetInt(const QString& section, const QString& name, int32_t value);
    bool SetString(const QString& section, const QString& name, const QString& value);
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

    // Numbered lists: the entries of a list are its sub-sections "1", "2", ... ("1" on top),
    // as many as the list has sub-sections.
    // The 0-based index of the first entry whose value `name` is the text `text` (exactly,
    // case-sensitive), or -1.
    int FindListEntry(const QString& list, const QString& name, const QString& text) const;
    // Makes room on top: the values of every entry move one number down, and entry 1 is left
    // without values for the caller to fill.
    void InsertListEntryOnTop(const QString& list);

private:
    // One line of a section: a value, or a line kept as it stood (raw only).
    struct Line {
        bool isValue = false;
        QString name;
        SettingsValue value;
        QByteArray raw;  // the line as read; empty once the program changed the value
    };
    struct Section {
        QString path;
        QByteArray rawHeader;  // the "[...]" line as read; empty for a section the program made
        std::vector<Line> lines;
        QHash<QString, size_t> valueIndex;  // case-folded value name -> position in lines
    };

    Section* FindSection(const QString& normalised);
    const Section* FindSection(const QString& normalised) const;
    Section& SectionFor(const QString& normalised);
    void ReindexSections();
    static void ReindexValues(Section& section);
    void ParseLine(const QByteArray& raw, const QString& trimmed, Section*& current);
    // Replaces the values of section `to` with those of `from` and leaves `from` without values.
    void MoveValues(const QString& from, const QString& to);

    std::vector<QByteArray> m_preamble;  // lines before the first section
    std::vector<Section> m_sections;
    QHash<QString, size_t> m_sectionIndex;  // case-folded path -> position in m_sections
    bool m_unreadable = false;
};
