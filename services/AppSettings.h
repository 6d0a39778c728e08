#pragma once
// The per-user settings store: typed values by section path and value name.
//
// Made on the stack for one or a few accesses. The file is
// $XDG_CONFIG_HOME/OrvendPDF/OrvendPDF.ini (see SettingsIniFile.h for its format). Section
// paths use "\" for nested sections ("CmnSettings\Lan", "History\3"). The file is parsed once
// per process and shared by every object (SettingsFileStore.h); a value written by another
// thread or process is still seen at once.
//
// Reads never fail: a missing section or value, or a value of another type, gives the
// default. Writes return whether they reached the file (a failure is also logged with its
// reason); each one starts from the current file under a lock and replaces it atomically, so
// concurrent writers of other values lose nothing and the last write of one value wins. A write
// that changes nothing does not touch the file.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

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
    // As WriteAll, for changes that depend on what is stored (read, decide and write under one
    // lock, e.g. adding an entry on top of a numbered list): change returns whether it changed
    // anything, and nothing is written when it did not.
    bool Update(const std::function<bool(CSettingsIniFile&)>& change);
    // Reads several values from one consistent state of the file, without taking the write lock
    // (a list read entry by entry could mix two states).
    void Read(const std::function<void(const CSettingsIniFile&)>& reader) const;

    // When the settings file could not be read at all (UTF-16, binary garbage, no permission) it
    // was renamed to a backup and fresh settings were started. This returns the backup's path
    // the first time it is asked for after that (in any process), so that the program tells
    // the user once; "" otherwise.
    static QString TakeUnreadableFileBackup();

private:
    std::shared_ptr<const CSettingsIniFile> ReadFile() const;
};
