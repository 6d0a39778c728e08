#pragma once
// The texts of a loaded language file, by section and numeric string id, as the language service
// keeps them for the run. The parsed file is a tree of an element and its attributes per text,
// several times the bytes of the texts in blocks of their own; the service keeps this table
// instead (a text table per section) and lets the tree go as soon as the file is read.
#include "services/TextTable.h"

#include <QByteArray>
#include <QString>

#include <vector>

class IPD_XmlElement;

class CLangTextTable {
public:
    // The texts of root's sections (its child elements): of each, the items of its first
    // "Strings" group (tag ignoring case) whose "id" is a number as QString::number writes it,
    // unescaped (UnescapeLangText). Of sections whose tags differ only in case the first counts,
    // and of items of one id the first, as LookupLangText finds them.
    static CLangTextTable FromXml(IPD_XmlElement* root);

    // The text of id in section (ignoring case); "" when the section or the id is missing.
    QString Text(const char* section, unsigned id) const;

private:
    struct Section {
        QByteArray tag;
        CTextTable texts;
    };
    static void AddItems(IPD_XmlElement* group, CTextTable& texts);
    std::vector<Section> m_sections;
};
