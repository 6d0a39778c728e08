#pragma once
// Texts by numeric key, flat: one buffer of UTF-8 text and an index sorted by key. A table of a
// thousand texts held as a map of strings is a thousand and more small blocks spread over the
// heap, several times the bytes of the texts; here it is two blocks. Filled once, then read only
// (safe to read from several threads).
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class CTextTable {
public:
    // Room for count texts of bytes of UTF-8 in all, so that filling takes no more.
    void Reserve(size_t count, size_t bytes);
    // Adds the text of key; of texts added for one key, the first counts.
    void Add(uint32_t key, QStringView text);
    // Ends the filling: sorts the index and gives back the room reserved and not used.
    void Finish();

    // The text of key, "" when the table has none.
    QString Text(uint32_t key) const;
    size_t Size() const { return m_index.size(); }
    // Every key that has a text, ascending.
    std::vector<uint32_t> Keys() const;

private:
    struct Entry {
        uint32_t key;
        uint32_t offset;
        uint32_t length;
    };
    std::vector<Entry> m_index;
    QByteArray m_texts;
};
