#pragma once
// One print run: draws the planned sheets into a PDF file with the engine, sheet by sheet with
// progress and cancel, and hands the finished file to the printer's queue. A run that is
// cancelled or fails on the way sends nothing.
#include <QObject>
#include <QSizeF>
#include <QString>

#include "printing/PrintPlan.h"

class IPD_Document;

class CPrintJob : public QObject {
    Q_OBJECT

public:
    enum class Result { Completed, Failed, Cancelled };

    CPrintJob(IPD_Document* document, const PrintSettings& settings, const QSizeF& sheetSize);

    // title: the name the queue shows for the job, and the document name of poster labels.
    Result Run(const QList<PrintSheet>& sheets, const QString& title);
    // Seen before the next sheet; the sheets drawn so far are thrown away.
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }

    // Why the last run failed, in the print system's or the engine's words ("" when unknown).
    QString Error() const { return m_error; }
    // The queue's id of the last completed run.
    int JobId() const { return m_jobId; }

Q_SIGNALS:
    // After each sheet: done sheets of total (total > 0).
    void SheetPrinted(int done, int total);

private:
    IPD_Document* m_document = nullptr;
    PrintSettings m_settings;
    QSizeF m_sheetSize;
    bool m_cancelled = false;
    QString m_error;
    int m_jobId = 0;
};
