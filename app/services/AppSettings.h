#pragma once
// The per-user settings store: typed values by section path and value name.
//
// Made on the stack for one or a few accesses. Every read goes to the file, so a value written
// by another thread or process is seen at once. The file is
// $XDG_CONFIG_HOME/OrvendPDF/OrvendPDF.ini (see SettingsIniFile.h for its format). Section
// paths use "\" for nested sections ("CmnSettings\Lan", "History\3").
//
// Reads never fail: a missing section or value, or a value of another type, gives the
// default. Writes return whether they reached the file; each one re-reads the file under a
// lock and replaces it atomically, so concurrent writers of other values lose nothing and the
// last write of one value wins.
#include <QByteArray>
#include <QString>

#include <functional>

class CSettingsIniFile;

class CAppSettings {
public:
    CAppSettings();
    virtual ~CAppSettings();
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;

    // The settings file of the current user.
    static QString SettingsFilePath();

    // An integer value; a text value counts when it is a whole decimal number that fits.
    int GetInt(const QString& section, const QString& name, int defaultValue) const;
    // A text value; an integer value reads as its decimal digits.
    QString GetString(const QString& section, const QString& name, const QString& defaultValue = QString()) const;
    QByteArray GetBinary(const QString& section, const QString& name,
                         const QByteArray& defaultValue = QByteArray()) const;

    // Number and names of the immediate sub-sections, in the order of their names ignoring
    // case; 0 and "" for a missing section or an index past the last one.
    int GetSubKeyCount(const QString& section) const;
    QString GetSubKeyName(const QString& section, int index) const;
    // Name of the index-th value of the section in the order of writing; "" past the end.
    QString GetValueName(const QString& section, int index) const;

    bool WriteInt(const QString& section, const QString& name, int value);
    // A null value (QString()) deletes the value instead; an empty one is stored.
    bool WriteString(const QString& section, const QString& name, const QString& value);
    bool WriteBinary(const QString& section, const QString& name, const QByteArray& value);

    // Succeed also when there was nothing to delete.
    bool DeleteValue(const QString& section, const QString& name);
    // Deletes the section with every section below it.
    bool DeleteSection(const QString& section);
    // Creates the section, without values, when it is missing.
    bool CreateSectionKey(const QString& section);

    // Makes several changes as one write: other readers see all of them or none, and the file
    // is rewritten once (the reading history saves its twenty records this way).
    bool WriteAll(const std::function<void(CSettingsIniFile&)>& changes);

private:
    CSettingsIniFile ReadFile() const;
    // Runs change on the file's current contents under the store's locks and writes the result
    // when change reports a modification.
    bool Modify(const std::function<bool(CSettingsIniFile&)>& change);
};
