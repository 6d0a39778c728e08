#pragma once
// Interface pictures kept on disk between starts. The main window shows about eighty pictures
// (with their states) rendered from small PDF files before its first paint; rendering them all
// again at every start took about a fifth of the launch. The store keeps each rendered result in
// the user's cache folder and hands it back at the next start while nothing it was made from has
// changed: the picture file and the running program's file (device, inode, size, modification
// and change times of each, so a new build renders anew). A damaged, short or foreign entry is a
// miss; the store never fails its caller: a folder it cannot write only costs the next start the
// rendering.
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

class CPdfIconStore {
public:
    // The pages firstPage .. firstPage + count − 1 of the picture file at width × height, as an
    // earlier Keep stored them (fewer pages when the file had fewer); no value when nothing
    // valid is stored.
    static std::optional<QList<QImage>> Find(const QString& path, int firstPage, int count, int width, int height);

    // Stores what rendering those pages gave; nothing when a page is not width × height (it
    // failed to render and is tried again next time). Written to a temporary file and renamed,
    // so a reader never sees half an entry.
    static void Keep(const QString& path, int firstPage, int count, int width, int height, const QList<QImage>& pages);

    // The folder of the entries (<cache folder>/pictures).
    static QString Folder();
};
