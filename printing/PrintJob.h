#pragma once
// One print run: puts the planned sheets into a PDF file with the engine, sheet by sheet with
// progress and cancel, and hands the finished file to the printer's queue. A run that is
// cancelled or fails on the way sends nothing.
//
// When the sheets would be the document's pages as they are (one page a sheet at its own size,
// nothing added), the queue gets the document's own file, as lp would send it.
//
// The document belongs to the UI thread. Pages printed as they are (the usual route) are placed
// there, each a copy of the page's own content on its sheet, with the events handled in between.
// Pages printed as images are recorded there (MuPDF display lists) and drawn into images, band by
// band, on the job's thread. The job's thread, with an engine context of its own, finishes the
// file and hands it to the queue. Reports reach the signals on the UI thread; a cancel stops the
// run within one sheet, or one band of images.
#include <QObject>
#include <QSizeF>
#include <QString>

#include "printing/PrintPlan.h"

class IPD_Document;
class IPD_SheetWriter;

class CPrintJob : public QObject {
    Q_OBJECT

public:
    enum class Result { Completed, Failed, Cancelled };

    // pageSizes: every page's size as for PrintPlan::Build; when the sheets are the pages
    // themselves (PrintPlan::SheetsAreThePages) and the document shows its file unchanged, the
    // queue is handed that file instead of sheets made from it. Empty: sheets are always made.
    CPrintJob(IPD_Document* document, const PrintSettings& settings, const QSizeF& sheetSize,
              const QList<QSizeF>& pageSizes = {});

    // title: the name the queue shows for the job, and the document name of poster labels.
    Result Run(const QList<PrintSheet>& sheets, const QString& title);
    // Stops the writing within one band; the sheets drawn so far are thrown away.
    void Cancel();
    bool IsCancelled() const { return m_cancelled; }

    // Why the last run failed, in the print system's or the engine's words ("" when unknown).
    QString Error() const { return m_error; }
    // The queue's id of the last completed run.
    int JobId() const { return m_jobId; }

Q_SIGNALS:
    // After each sheet: done sheets of total (total > 0).
    void SheetPrinted(int done, int total);
    // After each band of a sheet drawn as images: band (from 1) of count.
    void BandRendered(int band, int count);

private:
    class Writer;

    bool PrintsAsImages() const;
    // The document's own file, open, when it prints the sheets as they are planned; else -1.
    int FileThatIsTheSheets(const QList<PrintSheet>& sheets) const;
    IPD_SheetWriter* PlaceSheets(const QList<PrintSheet>& sheets, const QString& path, const QString& title,
                                 Result* outcome);

    IPD_Document* m_document = nullptr;
    Writer* m_writer = nullptr;  // while a run writes
    PrintSettings m_settings;
    QSizeF m_sheetSize;
    QList<QSizeF> m_pageSizes;
    bool m_cancelled = false;
    QString m_error;
    int m_jobId = 0;
};
