/*
 * Keeps the lists of recent, starred, cloud-copied and categorised files in the settings file,
 * each list a section whose entries are sub-sections numbered from 1. Most reads take a snapshot
 * of the list through Load. Edits of entries go through Change, which rereads the list, edits it
 * in memory and rewrites it in one settings update, so an index or a duplicate is checked against
 * the current list and not an older snapshot. Indexes taken by the methods count from 0. The cloud
 * records at the end are different: they come from m_records in memory and touch no settings.
 */
#include "home/FileListStore.h"

#include "services/AppSettings.h"
#include "services/SettingsIniFile.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// These names are the stored format: after changing one, entries already saved under the old name
// are no longer found.
const QString kRecentFiles = QStringLiteral("RecentFiles");
const QString kStarFile = QStringLiteral("StarFile");
const QString kCloudFile = QStringLiteral("CloudFile");
const QString kClassicMgr = QStringLiteral("ClassicMgr");
const QString kFile = QStringLiteral("File");
const QString kStick = QStringLiteral("Stick");
const QString kFid = QStringLiteral("FID");
const QString kModDate = QStringLiteral("modDate");
const QString kSize = QStringLiteral("size");
const QString kDesc = QStringLiteral("Desc");

// One numbered entry: its values by name, in the order they were written.
struct Entry {
    // ReadEntries puts every value here, also those with names this code does not use, so an entry
    // that is only moved is written back whole.
    std::vector<std::pair<QString, SettingsValue>> values;

    // The pointer goes into values, so it must not be kept across a Set or SetText, which can add
    // or erase elements. Null when there is no such value.
    const SettingsValue* Find(const QString& name) const
    {
        for (const auto& [key, value] : values)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return &value;
        return nullptr;
    }
    // A missing value and an empty one both give an empty text; a number comes back in decimal, so
    // 1 gives "1".
    QString Text(const QString& name) const
    {
        const SettingsValue* value = Find(name);
        if (!value)
            return QString();
        return value->kind == SettingsValue::Kind::Int ? QString::number(value->number) : value->text;
    }
    // A number stored as text is accepted too; the fallback serves both for a missing value and
    // for text that is not a number.
    int Int(const QString& name, int fallback) const
    {
        const SettingsValue* value = Find(name);
        if (!value)
            return fallback;
        if (value->kind == SettingsValue::Kind::Int)
            return value->number;
        bool ok = false;
        const int number = value->text.toInt(&ok);
        return ok ? number : fallback;
    }
    void Set(const QString& name, const SettingsValue& value)
    {
        for (auto& [key, old] : values) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                old = value;
                return;
            }
        }
        values.emplace_back(name, value);
    }
    // An empty text removes the value instead of storing it empty. Use Set directly where the
    // value has to be present even when empty.
    void SetText(const QString& name, const QString& text)
    {
        if (text.isEmpty()) {
            std::erase_if(values, [&](const auto& pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
            return;
        }
        SettingsValue value;
        value.text = text;
        Set(name, value);
    }
    void SetInt(const QString& name, int number)
    {
        SettingsValue value;
        value.kind = SettingsValue::Kind::Int;
        value.number = number;
        Set(name, value);
    }
};
using Entries = std::vector<Entry>;

// Turns an index from 0 into a section name counted from 1: index 0 of RecentFiles is
// RecentFiles\1.
QString EntrySection(const QString& list, int index)
{
    return list + QLatin1Char('\\') + QString::number(index + 1);
}

// The numbered sub-sections of a list, 1 .. n: the list's length is how many of its sub-sections
// are numbers in an unbroken run from 1.
int CountEntries(const CSettingsIniFile& contents, const QString& list)
{
    // With sub-sections 1, 2 and 4 the count is 2: the gap ends the list and entry 4 is not read.
    int count = 0;
    while (contents.HasSection(EntrySection(list, count)))
        ++count;
    return count;
}

Entries ReadEntries(const CSettingsIniFile& contents, const QString& list)
{
    Entries entries;
    const int count = CountEntries(contents, list);
    for (int index = 0; index < count; ++index) {
        Entry entry;
        const QString section = EntrySection(list, index);
        for (const QString& name : contents.ValueNames(section))
            if (const SettingsValue* value = contents.Find(section, name))
                entry.values.emplace_back(name, *value);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Replaces the numbered entries of the list (its own values, such as a category's Desc, stay).
void WriteEntries(CSettingsIniFile& contents, const QString& list, const Entries& entries)
{
    // All numbered children go first, not just as many as will be written; otherwise a list that
    // became shorter would keep its old last entries. Do not pass ClassicMgr itself as the list,
    // since a category whose name is a number would be removed as well.
    for (const QString& child : contents.ChildSections(list)) {
        bool numeric = false;
        child.toInt(&numeric);
        if (numeric)
            contents.RemoveTree(list + QLatin1Char('\\') + child);
    }
    for (size_t index = 0; index < entries.size(); ++index) {
        const QString section = EntrySection(list, static_cast<int>(index));
        // The section is added on its own so that an entry without values still has one and does
        // not break the run of numbers.
        contents.AddSection(section);
        for (const auto& [name, value] : entries[index].values)
            contents.Set(section, name, value);
    }
}

// The result is a copy taken at one moment. An index found in it may mean another entry by the
// time Change runs, which is why the edits search and check ranges inside their callbacks.
Entries Load(const QString& list)
{
    Entries entries;
    CAppSettings().Read([&](const CSettingsIniFile& contents) { entries = ReadEntries(contents, list); });
    return entries;
}

// Reads the list, lets change edit it and writes it back, all under the settings lock. change
// returns whether it changed anything; nothing is written when it did not.
bool Change(const QString& list, const std::function<bool(Entries&)>& change)
{
    bool changed = false;
    const bool written = CAppSettings().Update([&](CSettingsIniFile& contents) {
        Entries entries = ReadEntries(contents, list);
        changed = change(entries);
        if (changed)
            WriteEntries(contents, list, entries);
        return changed;
    });
    // False covers two cases that callers cannot tell apart: the callback changed nothing, or the
    // settings could not be updated.
    return changed && written;
}

// Values are compared exactly, case included, unlike the value names. The first match wins. An
// entry lacking the value counts as having an empty one, so an empty text finds the first such
// entry.
int FindBy(const Entries& entries, const QString& name, const QString& text)
{
    for (size_t index = 0; index < entries.size(); ++index)
        if (entries[index].Text(name) == text)
            return static_cast<int>(index);
    return -1;
}

// A missing Stick, or one that is not a number, counts as not pinned here, whereas GetRecentFile
// and UpdateRecentFile pass 1 as their fallback.
bool IsExplicitlyPinned(const Entry& entry)
{
    return entry.Find(kStick) && entry.Int(kStick, 0) != 0;
}

// Where an entry that is not pinned goes: below the pinned ones at the top.
int FirstUnpinned(const Entries& entries)
{
    int index = 0;
    // Only the unbroken pinned run at the top counts: for pinned, pinned, unpinned, pinned the
    // result is 2.
    while (index < static_cast<int>(entries.size()) && IsExplicitlyPinned(entries[index]))
        ++index;
    return index;
}

void DropOverCap(Entries& entries, int cap)
{
    while (static_cast<int>(entries.size()) > cap) {
        // Searches from the end for the last entry that is not pinned; only when all are pinned
        // does the last one go. With A pinned, B not, C pinned and a cap of 2, B is dropped.
        auto last = std::find_if(entries.rbegin(), entries.rend(), [](const Entry& e) { return !IsExplicitlyPinned(e); });
        // The base of a reverse iterator lies one past the element it refers to, so it is advanced
        // once before the conversion to hit the entry found.
        entries.erase(last == entries.rend() ? entries.end() - 1 : std::next(last).base());
    }
}

// Builds the entry from nothing, so putting it in place of an old one drops all values except File
// and Stick.
Entry MakeRecent(const QString& path, int pinned)
{
    Entry entry;
    entry.SetText(kFile, path);
    entry.SetInt(kStick, pinned);
    return entry;
}

Entry MakeStar(const QString& path, const QString& id, const QString& modDate, const QString& size)
{
    Entry entry;
    SettingsValue file;
    file.text = path;
    // Set, not SetText, so File is stored even when the path is empty; the three values below are
    // left out when empty.
    entry.Set(kFile, file);
    entry.SetText(kFid, id);
    entry.SetText(kModDate, modDate);
    entry.SetText(kSize, size);
    return entry;
}

bool MoveToTop(const QString& list, int index)
{
    return Change(list, [&](Entries& entries) {
        // Index 0 is refused along with those out of range, as the entry is at the top already and
        // nothing needs writing.
        if (index < 1 || index >= static_cast<int>(entries.size()))
            return false;
        // The entries above move down by one and keep their order: with index 2, A B C D becomes C
        // A B D.
        std::rotate(entries.begin(), entries.begin() + index, entries.begin() + index + 1);
        return true;
    });
}

// Exchanges the entry with the one just above it, so index 1 swaps the first two and index 0 has
// no partner.
bool Swap(const QString& list, int index)
{
    return Change(list, [&](Entries& entries) {
        if (index < 1 || index >= static_cast<int>(entries.size()))
            return false;
        std::swap(entries[index - 1], entries[index]);
        return true;
    });
}

// Removes one entry per call; further entries with the same value stay.
bool RemoveFirst(const QString& list, const QString& name, const QString& text)
{
    return Change(list, [&](Entries& entries) {
        const int found = FindBy(entries, name, text);
        if (found < 0)
            return false;
        entries.erase(entries.begin() + found);
        return true;
    });
}

// The name is encoded so that a backslash in it cannot open another section level: A\B becomes
// ClassicMgr\A%5CB.
QString GroupList(const QString& group)
{
    return kClassicMgr + QLatin1Char('\\') + CFileListStore::EncodeGroupName(group);
}

}  // namespace

// ---------------------------------------------------------------- recent files

std::vector<CFileListStore::RecentEntry> CFileListStore::ReadRecentFiles() const
{
    // One load serves the whole list, so the rows belong together; asking for each index with
    // GetRecentFile reads the settings anew each time.
    std::vector<RecentEntry> result;
    for (const Entry& entry : Load(kRecentFiles))
        result.push_back({entry.Text(kFile), IsExplicitlyPinned(entry) ? 1 : 0});
    return result;
}

std::vector<CFileListStore::StarEntry> CFileListStore::ReadStarFiles() const
{
    std::vector<StarEntry> result;
    for (const Entry& entry : Load(kStarFile))
        result.push_back({entry.Text(kFile), entry.Text(kFid), entry.Text(kModDate), entry.Text(kSize)});
    return result;
}

std::vector<std::pair<QString, QString>> CFileListStore::ReadCloudCopies() const
{
    std::vector<std::pair<QString, QString>> result;
    for (const Entry& entry : Load(kCloudFile))
        result.emplace_back(entry.Text(kFile), entry.Text(kFid));
    return result;
}

QStringList CFileListStore::ReadClassicFiles(const QString& group) const
{
    QStringList result;
    // An empty name stands for no category and gives an empty list without a read.
    if (!group.isEmpty())
        for (const Entry& entry : Load(GroupList(group)))
            result << entry.Text(kFile);
    return result;
}

int CFileListStore::GetRecentFileCount() const
{
    return static_cast<int>(Load(kRecentFiles).size());
}

// Reads the one section directly instead of loading the list. Either pointer may be null when that
// value is not wanted.
void CFileListStore::GetRecentFile(int index, QString* path, int* pinned) const
{
    CAppSettings settings;
    const QString section = EntrySection(kRecentFiles, index);
    if (path)
        *path = settings.GetString(section, kFile);
    if (pinned)
        *pinned = settings.GetInt(section, kStick, 1);
}

bool CFileListStore::IsRecentFile(const QString& path) const
{
    return FindBy(Load(kRecentFiles), kFile, path) >= 0;
}

bool CFileListStore::AddRecentFile(const QString& path, int pinned)
{
    return Change(kRecentFiles, [&](Entries& entries) {
        if (FindBy(entries, kFile, path) >= 0)
            return false;  // listed already: it keeps its place
        // A pinned file goes to the very top, another one below the pinned run: with two pinned
        // entries at the top it is inserted at index 2.
        const int at = pinned ? 0 : FirstUnpinned(entries);
        entries.insert(entries.begin() + at, MakeRecent(path, pinned));
        DropOverCap(entries, kMaxRecentFiles);
        return true;
    });
}

// Overwrites the entry where it stands: the order stays, and neither the cap nor the other
// entries' paths are looked at. An index out of range is ignored.
void CFileListStore::WriteRecentFile(int index, const QString& path, int pinned)
{
    Change(kRecentFiles, [&](Entries& entries) {
        if (index < 0 || index >= static_cast<int>(entries.size()))
            return false;
        entries[index] = MakeRecent(path, pinned);
        return true;
    });
}

bool CFileListStore::UpdateRecentFile(const QString& oldPath, const QString& newPath, int pinned)
{
    return Change(kRecentFiles, [&](Entries& entries) {
        const int found = FindBy(entries, kFile, oldPath);
        if (found < 0)
            return false;
        // -1 means keep the stored state; an entry without a Stick value then gets 1. The entry
        // stays at its place in the list.
        const int keep = pinned == -1 ? entries[found].Int(kStick, 1) : pinned;
        entries[found] = MakeRecent(newPath, keep);
        return true;
    });
}

bool CFileListStore::RemoveRecentFile(int index)
{
    return Change(kRecentFiles, [&](Entries& entries) {
        if (index < 0 || index >= static_cast<int>(entries.size()))
            return false;
        entries.erase(entries.begin() + index);
        return true;
    });
}

bool CFileListStore::RemoveRecentFileByPath(const QString& path)
{
    return RemoveFirst(kRecentFiles, kFile, path);
}

// Stick is neither consulted nor changed, so an unpinned file can come to stand above pinned ones.
// FirstUnpinned then returns 0, and the next unpinned file added goes to the top.
void CFileListStore::MoveRecentFileToTop(int index)
{
    MoveToTop(kRecentFiles, index);
}

void CFileListStore::SwapRecentFiles(int index)
{
    Swap(kRecentFiles, index);
}

bool CFileListStore::SetRecentFilePinned(const QString& path, bool pinned)
{
    return Change(kRecentFiles, [&](Entries& entries) {
        const int found = FindBy(entries, kFile, path);
        if (found < 0)
            return false;
        // A copy, because the erase below would leave a reference pointing at another entry; it
        // also carries over the values other than Stick.
        Entry entry = entries[found];
        entry.SetInt(kStick, pinned ? 1 : 0);
        entries.erase(entries.begin() + found);
        // FirstUnpinned must run after the erase, so that the entry's old place is not counted.
        // Unpinning P2 in P1 P2 P3 U leaves P1 P3 U, the index is 2, and the result is P1 P3 P2 U.
        entries.insert(entries.begin() + (pinned ? 0 : FirstUnpinned(entries)), entry);
        return true;
    });
}

bool CFileListStore::ClearRecentFiles()
{
    return CAppSettings().DeleteSection(kRecentFiles);
}

int CFileListStore::PruneMissingRecentFiles()
{
    int removed = 0;
    Change(kRecentFiles, [&](Entries& entries) {
        // The disk is asked about each file while the settings lock is held, so a slow drive holds
        // up other users of the settings. Pinned entries are not spared, and a file on a drive
        // that is not connected counts as missing.
        removed = static_cast<int>(std::erase_if(entries, [](const Entry& entry) {
            const QString path = entry.Text(kFile);
            return path.isEmpty() || !QFileInfo::exists(path);
        }));
        return removed > 0;
    });
    return removed;
}

// ---------------------------------------------------------------- starred files

int CFileListStore::GetStarFileCount() const
{
    return static_cast<int>(Load(kStarFile).size());
}

void CFileListStore::GetStarFile(int index, QString* path, QString* id, QString* modDate, QString* size) const
{
    const Entries entries = Load(kStarFile);
    // Stands in for an index out of range, so the wanted outputs are set to empty texts and not
    // left as they were.
    const Entry empty;
    const Entry& entry = index >= 0 && index < static_cast<int>(entries.size()) ? entries[index] : empty;
    if (path)
        *path = entry.Text(kFile);
    if (id)
        *id = entry.Text(kFid);
    if (modDate)
        *modDate = entry.Text(kModDate);
    if (size)
        *size = entry.Text(kSize);
}

bool CFileListStore::IsStarFile(const QString& path) const
{
    return FindBy(Load(kStarFile), kFile, path) >= 0;
}

bool CFileListStore::IsStarFileId(const QString& id) const
{
    return FindBy(Load(kStarFile), kFid, id) >= 0;
}

// Puts the new entry first, without a cap and without looking for the same path or id; callers
// that want a file listed once have to ask IsStarFile or IsStarFileId before.
bool CFileListStore::AddStarFile(const QString& path, const QString& id, const QString& modDate, const QString& size)
{
    return Change(kStarFile, [&](Entries& entries) {
        entries.insert(entries.begin(), MakeStar(path, id, modDate, size));
        return true;
    });
}

void CFileListStore::WriteStarFile(int index, const QString& path, const QString& id, const QString& modDate,
                                   const QString& size)
{
    Change(kStarFile, [&](Entries& entries) {
        if (index < 0 || index >= static_cast<int>(entries.size()))
            return false;
        entries[index] = MakeStar(path, id, modDate, size);
        return true;
    });
}

bool CFileListStore::UpdateStarFile(const QString& oldPath, const QString& newPath, const QString& id)
{
    return Change(kStarFile, [&](Entries& entries) {
        for (Entry& entry : entries) {
            const QString entryId = entry.Text(kFid);
            // Ids decide when both sides have one, so an entry with id 7 does not match id 9 even
            // if the paths are equal. If either id is missing, the old path decides.
            const bool matches = !entryId.isEmpty() && !id.isEmpty() ? entryId == id : entry.Text(kFile) == oldPath;
            if (matches) {
                // Date and size are carried over from the old entry, but the id is the one passed
                // in: an empty id drops the stored FID. Only the first match is updated.
                entry = MakeStar(newPath, id, entry.Text(kModDate), entry.Text(kSize));
                return true;
            }
        }
        return false;
    });
}

bool CFileListStore::RemoveStarFileByPath(const QString& path)
{
    return RemoveFirst(kStarFile, kFile, path);
}

bool CFileListStore::RemoveStarFileById(const QString& id)
{
    return RemoveFirst(kStarFile, kFid, id);
}

void CFileListStore::MoveStarFileToTop(int index)
{
    MoveToTop(kStarFile, index);
}

void CFileListStore::SwapStarFiles(int index)
{
    Swap(kStarFile, index);
}

bool CFileListStore::ClearStarFiles()
{
    return CAppSettings().DeleteSection(kStarFile);
}

// ---------------------------------------------------------------- local copies of cloud documents

int CFileListStore::GetCloudCopyCount() const
{
    return static_cast<int>(Load(kCloudFile).size());
}

// Works like GetStarFile: an index out of range gives empty texts, and either pointer may be null.
void CFileListStore::GetCloudCopy(int index, QString* path, QString* id) const
{
    const Entries entries = Load(kCloudFile);
    const Entry empty;
    const Entry& entry = index >= 0 && index < static_cast<int>(entries.size()) ? entries[index] : empty;
    if (path)
        *path = entry.Text(kFile);
    if (id)
        *id = entry.Text(kFid);
}

bool CFileListStore::AddCloudCopy(const QString& path, const QString& id)
{
    return Change(kCloudFile, [&](Entries& entries) {
        Entry entry;
        SettingsValue file;
        file.text = path;
        entry.Set(kFile, file);
        entry.SetText(kFid, id);
        // Each id keeps one local copy: adding a known id replaces its entry in place, a new one
        // goes to the end.
        const int found = FindBy(entries, kFid, id);
        if (found >= 0)
            entries[found] = entry;
        else
            entries.push_back(entry);
        return true;
    });
}

void CFileListStore::WriteCloudCopy(int index, const QString& path, const QString& id)
{
    Change(kCloudFile, [&](Entries& entries) {
        if (index < 0 || index >= static_cast<int>(entries.size()))
            return false;
        // Starts from a blank entry, since SetText alone would leave other values of the old one
        // in place.
        entries[index] = Entry();
        entries[index].SetText(kFile, path);
        entries[index].SetText(kFid, id);
        return true;
    });
}

// Empty both for an id that is not listed and for an entry stored without a path.
QString CFileListStore::GetCloudCopyPath(const QString& id) const
{
    const Entries entries = Load(kCloudFile);
    const int found = FindBy(entries, kFid, id);
    return found < 0 ? QString() : entries[found].Text(kFile);
}

// Tells only whether a path is recorded for the id; whether the file still exists on disk is not
// checked.
bool CFileListStore::HasCloudCopy(const QString& id) const
{
    return !GetCloudCopyPath(id).isEmpty();
}

bool CFileListStore::IsCloudCopyPath(const QString& path) const
{
    return FindBy(Load(kCloudFile), kFile, path) >= 0;
}

// ---------------------------------------------------------------- categories

QString CFileListStore::EncodeGroupName(const QString& name)
{
    QString encoded;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Blanks need encoding only at the ends of the name; inside it they stay readable, so " my
        // files" becomes "%20my files".
        const bool edge = i == 0 || i == name.size() - 1;
        // The percent sign is encoded too, as %25, or a name that contains %2F itself would be
        // decoded to a slash.
        if (c == u'%' || c == u'\\' || c == u'/' || c == u'[' || c == u']' || c == u'"' || c.unicode() < 0x20 ||
            c.unicode() == 0x7f || (edge && c.isSpace())) {
            const QByteArray utf8 = QString(c).toUtf8();
            // One character can take several bytes: an ideographic space at an end becomes
            // %E3%80%80.
            for (unsigned char byte : utf8)
                encoded += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            encoded += c;
        }
    }
    return encoded;
}

QString CFileListStore::DecodeGroupName(const QString& section)
{
    // The bytes are put together before they are read as UTF-8, which lets characters of several
    // bytes survive. A section name without a percent sign comes back unchanged.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(section.toUtf8()));
}

int CFileListStore::GetClassicGroupCount() const
{
    return CAppSettings().GetSubKeyCount(kClassicMgr);
}

// The index follows the order in which the settings list the sub-sections of ClassicMgr; the name
// is decoded for display, so it must go through GroupList again before it is used as a section.
QString CFileListStore::GetClassicGroupName(int index) const
{
    const QString section = CAppSettings().GetSubKeyName(kClassicMgr, index);
    return section.isEmpty() ? QString() : DecodeGroupName(section);
}

QString CFileListStore::GetClassicGroupDesc(const QString& group) const
{
    return CAppSettings().GetString(GroupList(group), kDesc);
}

// Compares decoded names and ignores case, so "Work" and "work" are the same category. Each step
// reads the settings again, which makes the cost grow with the number of categories.
bool CFileListStore::ClassicGroupExists(const QString& name) const
{
    const int count = GetClassicGroupCount();
    for (int index = 0; index < count; ++index)
        if (GetClassicGroupName(index).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CFileListStore::CreateClassicGroup(const QString& name)
{
    // A name of blanks alone is refused, but an accepted one is not trimmed: blanks at its ends
    // are kept in encoded form. Whether the category exists already is not tested here.
    if (name.trimmed().isEmpty())
        return false;
    return CAppSettings().CreateSectionKey(GroupList(name));
}

bool CFileListStore::DeleteClassicGroup(const QString& group)
{
    if (group.isEmpty())
        return false;
    return CAppSettings().DeleteSection(GroupList(group));
}

int CFileListStore::GetClassicFileCount(const QString& group) const
{
    return group.isEmpty() ? 0 : static_cast<int>(Load(GroupList(group)).size());
}

// Goes straight to the numbered section, so index 0 reads File from sub-section 1 of the category.
QString CFileListStore::GetClassicFile(const QString& group, int index) const
{
    return group.isEmpty() ? QString() : CAppSettings().GetString(EntrySection(GroupList(group), index), kFile);
}

bool CFileListStore::IsClassicFile(const QString& group, const QString& path) const
{
    return !group.isEmpty() && FindBy(Load(GroupList(group)), kFile, path) >= 0;
}

// New files go to the end of the category, unlike starred ones, which go to the top; there is no
// cap. False also means that the file was listed already.
bool CFileListStore::AddClassicFile(const QString& group, const QString& path)
{
    if (group.trimmed().isEmpty() || path.isEmpty())
        return false;
    return Change(GroupList(group), [&](Entries& entries) {
        if (FindBy(entries, kFile, path) >= 0)
            return false;  // a file is listed once per category
        Entry entry;
        entry.SetText(kFile, path);
        entries.push_back(entry);
        return true;
    });
}

bool CFileListStore::RemoveClassicFile(const QString& group, const QString& path)
{
    return !group.isEmpty() && RemoveFirst(GroupList(group), kFile, path);
}

// ---------------------------------------------------------------- cloud records

namespace {
// The pointer goes into the vector and is valid only until the records change, so the getters copy
// the field out at once. Null for an index out of range.
const CCloudFileRecord* RecordAt(const std::vector<CCloudFileRecord>& records, int index)
{
    return index >= 0 && index < static_cast<int>(records.size()) ? &records[index] : nullptr;
}
}  // namespace

// Like the getters below, gives an empty text for an index out of range, which looks the same as a
// record whose field is empty.
QString CFileListStore::GetCloudFileKey(int index) const
{
    const CCloudFileRecord* record = RecordAt(m_records, index);
    return record ? record->objectKey : QString();
}

// The name is returned unchanged and may hold path separators, so it is not yet fit to be a file
// name.
QString CFileListStore::GetCloudFileName(int index) const
{
    const CCloudFileRecord* record = RecordAt(m_records, index);
    return record ? record->name : QString();
}

QString CFileListStore::GetCloudFileMd5(int index) const
{
    const CCloudFileRecord* record = RecordAt(m_records, index);
    return record ? record->md5 : QString();
}

// A text, not a date; ParseCloudTime turns it into one, and the empty text for a bad index becomes
// an invalid date there.
QString CFileListStore::GetCloudFileTime(int index) const
{
    const CCloudFileRecord* record = RecordAt(m_records, index);
    return record ? record->updateTime : QString();
}

QString CFileListStore::GetCloudFileId(int index) const
{
    const CCloudFileRecord* record = RecordAt(m_records, index);
    return record ? record->id : QString();
}

// Already rounded for display, so it is of no use for sums or for comparing exact sizes.
QString CFileListStore::GetCloudFileSize(int index) const
{
    const CCloudFileRecord* record = RecordAt(m_records, index);
    return record ? record->size : QString();
}
