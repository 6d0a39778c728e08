#pragma once
// What one run of the batch dialog works on: the list, the passwords typed when files were added,
// the output choice and the option of the dialog's mode. Copied to the worker when Start is
// pressed, so the worker reads nothing of the window while it runs.
#include <QHash>
#include <QString>
#include <QStringList>

struct BatchJob {
    enum SplitMode { kByPageCount = 0, kByTopBookmarks = 1, kByFileSize = 2 };

    int mode = -1;
    QString key;
    QString suffix;
    QStringList files;
    QHash<QString, QString> passwords;  // by path
    bool sameFolder = false;
    QString outputFolder;
    bool mergeAll = false;
    int splitMode = kByPageCount;
    QString splitValue;  // the text of the value box
    int compressionLevel = 2;
    // How many files the local workers (split, page design, compression, pictures of pages) run at
    // once: the setting "Batch" / "ParallelFiles"; 0 or less, one per processor core.
    int parallelFiles = 0;
    int designAction = 0;  // page-design modes: 0 add, 1 update (replace), 2 remove
    int imageFormat = -1;  // pictures of pages: CPageImageWriter::Format; -1 by the key (PNG or JPG)

    // The string id of the reason this job cannot start, or 0 when it can. Checked on the window
    // thread before a worker starts: workers never ask or tell the user anything.
    unsigned CheckBeforeStart() const;
    // The split value as a number (0 when the text is no positive number).
    int SplitNumber() const;
};
