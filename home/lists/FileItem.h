#pragma once
// One file as a start-page list shows it: a row in list mode, a card in icon mode.
#include <QRect>
#include <QString>

struct CFileItem {
    QString path;      // full path; for a cloud document that has no local copy, empty
    QString name;      // what is shown
    QString fileId;    // cloud document id; empty for a local file
    QString dateText;  // month/day of the last change, or the cloud's update time
    QString sizeText;
    bool starred = false;
    bool pinned = false;
    bool missing = false;   // the file is gone: shown marked
    bool category = false;  // a category folder of the classified page
    int cloudState = -1;    // -1 no badge, 0 in the cloud, 1 cloud newer, 2 changed locally
    QRect rect;             // in the view's coordinates, set by the layout

    // Name, date ("MM/dd" of the last change) and size of a local file; a missing file keeps
    // the given texts and is marked missing.
    void ReadFileFacts();
};

// "%.2f MB" from 1,048,576 bytes, "%.2f KB" from 1,024, else "1 KB" (also for an empty file).
QString FileSizeText(qint64 bytes);
