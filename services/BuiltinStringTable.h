#pragma once
// The program's built-in (Chinese) string table: the text of each string id, used whenever the
// language file has no text for an id. Read once from the compiled-in resource.
#include <QString>

#include <unordered_map>
#include <vector>

class CBuiltinStringTable {
public:
    // The table of the program; loaded on first use, thread-safe.
    static const CBuiltinStringTable& Instance();

    // Reads "<id><TAB><text>" lines; the text's escapes \t, \n, \r and \\ are decoded. Lines
    // without a numeric id are skipped.
    static CBuiltinStringTable FromTsv(const QByteArray& utf8);

    // The text of id, "" when the table has none.
    QString Text(unsigned id) const;
    size_t Size() const { return m_texts.size(); }
    // Every id that has a text, ascending.
    std::vector<unsigned> Ids() const;

private:
    std::unordered_map<unsigned, QString> m_texts;
};
