#pragma once
// The program's built-in (Chinese) string table: the text of each string id, used whenever the
// language file has no text for an id. Read once from the compiled-in resource.
#include "services/TextTable.h"

#include <QString>

#include <vector>

class CBuiltinStringTable {
public:
    // The table of the program; loaded on first use, thread-safe.
    static const CBuiltinStringTable& Instance();

    // Reads "<id><TAB><text>" lines; the text's escapes \t, \n, \r and \\ are decoded. Lines
    // without a numeric id are skipped.
    static CBuiltinStringTable FromTsv(const QByteArray& utf8);

    // The text of id, "" when the table has none.
    QString Text(unsigned id) const { return m_texts.Text(id); }
    size_t Size() const { return m_texts.Size(); }
    // Every id that has a text, ascending.
    std::vector<unsigned> Ids() const { return m_texts.Keys(); }

private:
    CTextTable m_texts;
};
