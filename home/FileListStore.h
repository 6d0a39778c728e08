#pragma once
// The start page's file lists, kept in the settings store. Here: the recent files, section
// "RecentFiles\<n>" with the values "File" (path) and "Stick" (pinned flag); section 1 is the
// top of the list and the numbers run from 1 without gaps.
#include <QString>

class CFileListStore {
public:
    int GetRecentFileCount() const;
    // Entry index (from 0): its path and its pinned flag (1 when the flag is missing).
    void GetRecentFile(int index, QString* path, int* pinned) const;
    // True when an entry's path equals path exactly (case-sensitive).
    bool IsRecentFile(const QString& path) const;
    // Unless the path is listed already (it then keeps its place), writes it as a new entry on
    // top, in one write of the settings. False when that write failed (the list is unchanged).
    bool AddRecentFile(const QString& path, int pinned);
    void WriteRecentFile(int index, const QString& path, int pinned);
    // Carries entry index to the top; the other entries keep their order.
    void MoveRecentFileToTop(int index);
    // Exchanges entries index − 1 and index; nothing for an index below 1.
    void SwapRecentFiles(int index);
    // Takes entry index out of the list in one write; the entries below it move up. False for
    // an index outside the list or a failed write (the list is unchanged).
    bool RemoveRecentFile(int index);

private:
    static QString RecentSection(int index);
};
