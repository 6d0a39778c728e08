#include "services/TextTable.h"

#include <algorithm>

void CTextTable::Reserve(size_t count, size_t bytes)
{
    m_index.reserve(count);
    m_texts.reserve(static_cast<qsizetype>(bytes));
}

void CTextTable::Add(uint32_t key, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    m_index.push_back(Entry{key, static_cast<uint32_t>(m_texts.size()), static_cast<uint32_t>(utf8.size())});
    m_texts.append(utf8);
}

void CTextTable::Finish()
{
    // Stable, so that of the entries of one key the first added comes first and is the one kept.
    std::stable_sort(m_index.begin(), m_index.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    m_index.erase(std::unique(m_index.begin(), m_index.end(),
                              [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                  m_index.end());
    m_index.shrink_to_fit();
    m_texts.squeeze();
}

QString CTextTable::Text(uint32_t key) const
{
    const auto found = std::lower_bound(m_index.begin(), m_index.end(), key,
                                        [](const Entry& entry, uint32_t wanted) { return entry.key < wanted; });
    if (found == m_index.end() || found->key != key)
        return QString();
    return QString::fromUtf8(m_texts.constData() + found->offset, found->length);
}

std::vector<uint32_t> CTextTable::Keys() const
{
    std::vector<uint32_t> keys;
    keys.reserve(m_index.size());
    for (const Entry& entry : m_index)
        keys.push_back(entry.key);
    return keys;
}
