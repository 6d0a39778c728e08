#pragma once
// The reading history: one record per file path, most recently closed first.
//
// Kept in memory by the application object, which loads it at start-up and saves it at
// shut-down. In the settings store it lives under "History": the sub-sections "History\1" (most
// recent) to "History\20" hold one record each, with the values "FilePath", "Page", "ShowMode",
// "Facing", "PosX", "PosY" and "Scale"; the three position values are decimal texts written
// and read with '.' whatever the user's locale.
#include "services/ViewHistoryItem.h"

#include <QString>

#include <memory>
#include <vector>

class CViewHistoryList {
public:
    // At most this many records are stored; the list in memory has no limit.
    static constexpr int kMaxStoredRecords = 20;

    CViewHistoryList() = default;
    CViewHistoryList(const CViewHistoryList&) = delete;
    CViewHistoryList& operator=(const CViewHistoryList&) = delete;

    // Puts a copy of record at the front, replacing the record of the same path (paths compare
    // exactly, letter case included).
    void Add(const CViewHistoryItem& record);
    // The record of path, or null. The list keeps it; it stays valid until the next Add,
    // Clear or Load.
    CViewHistoryItem* Find(const QString& path) const;
    void Clear();

    int Count() const { return static_cast<int>(m_items.size()); }
    const CViewHistoryItem& At(int index) const { return *m_items.at(static_cast<size_t>(index)); }

    // Replaces the list with the records stored in the settings.
    void Load();
    // Replaces the stored records with the first kMaxStoredRecords of the list, in one write.
    // False when the settings could not be written.
    bool Save() const;

    // The stored form of a position value ("%4f" in the C locale: six decimals), and its
    // reading (the leading decimal number of the text, 0 when there is none).
    static QString FormatPosition(float value);
    static float ParsePosition(const QString& text);

private:
    std::vector<std::unique_ptr<CViewHistoryItem>> m_items;
};
