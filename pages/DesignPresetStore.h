#pragma once
// The named presets of one page-design kind: one XML file per preset in the per-user folder
// OrvendPDF/PageDesign/<Watermark|Background|HeaderFooter|BatesNumbering>.
#include <QList>
#include <QString>

class IPD_XmlElement;

struct DesignPreset {
    QString name;  // the file name without ".xml"
    QString path;
};

class CDesignPresetStore {
public:
    // kind: 0 background, 1 watermark, 2 header and footer, 3 Bates number.
    explicit CDesignPresetStore(int kind);

    QString Folder() const { return m_folder; }
    // The presets in the folder (files only), sorted by name.
    QList<DesignPreset> List() const;
    // Null when the name cannot be a preset name: empty, longer than 100 characters, "." or "..",
    // or holding one of \ / : * ? " < > |.
    static bool IsValidName(const QString& name);
    // Writes the element to the preset file of the name (made or replaced); the path written, or
    // an empty text when the folder or the file could not be made or written.
    QString Save(const QString& name, IPD_XmlElement* element) const;
    // The parsed element of the file (released by the caller), or null.
    static IPD_XmlElement* Load(const QString& path);
    // Deletes the preset file; false when it could not be deleted.
    static bool Remove(const QString& path);

private:
    QString m_folder;
};
