#pragma once
// Where the results of an OFD conversion go: the "OFD to PDF" folder below the user's Documents,
// in list mode a sub-folder named after today's date (2025-01-11, then 2025-01-11_1 …), and one
// PDF per source named after it. Within a run no two sources get the same output, and no output
// is ever the source itself.
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct COfdJob {
    QString source;
    QString output;
};

class COfdConversionPlan {
public:
    // The user's Documents folder + the output folder's name, without a final "/".
    static QString OutputFolder();
    // The list mode's sub-folder of base for date: the first of date, date_1 … date_499 that
    // does not exist (date_499 when all do).
    static QString ListFolder(const QString& base, const QDate& date);
    // The source's name with ".pdf" for its extension ("FromOFD.pdf" for a path without a name).
    static QString OutputName(const QString& source);
    // One job per source, each written into folder.
    static QList<COfdJob> PlanJobs(const QStringList& sources, const QString& folder);
    // The outputs of jobs that exist already.
    static QStringList ExistingOutputs(const QList<COfdJob>& jobs);
    // Moves the outputs that exist to free names ("report (1).pdf").
    static void KeepExisting(QList<COfdJob>& jobs);

private:
    static QString FreeName(const QString& folder, const QString& name, const QSet<QString>& taken, bool onDisk);
};
