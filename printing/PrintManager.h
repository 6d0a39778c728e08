#pragma once
// One print command from start to end: checks that there is a printer and that the document
// may be printed, asks the print dialog (or, printing directly, takes the default printer as it
// is set up), plans the sheets and runs the job under a progress dialog with cancel.
#include <QPageLayout>
#include <QString>

#include "printing/PrintPlan.h"
#include "printing/PrintSettings.h"

class IPD_Document;
class QWidget;

class CPrintManager {
public:
    enum Result { Refused = -1, NotPrinted = 0, Printed = 1 };

    // currentPage: 0-based page the view shows; title: the name the queue shows for the job.
    // direct: print at once without the dialog (DirectPrint).
    CPrintManager(IPD_Document* document, int currentPage, const QString& title, QWidget* parent,
                  bool direct = false);

    Result Run();

    // The sheets of settings: size and the part the printer reaches, in points. Paper -1 keeps
    // the printer's own paper.
    static QPageLayout SheetLayout(const PrintSettings& settings);
    // When the paper follows the page size: each sheet of one page goes on the printer's paper
    // nearest its page, placed anew on that paper. pageSizes as for PrintPlan::Build.
    static void FitPaperToPages(const PrintSettings& settings, const QList<QSizeF>& pageSizes,
                                QList<PrintSheet>* sheets);

private:
    Result PrintWith(const PrintSettings& settings);
    // Every page's size as the view shows it, read once a run (the dialog's preview and the plan
    // both need them, and reading them loads every page).
    const QList<QSizeF>& PageSizes();

    IPD_Document* m_document = nullptr;
    int m_currentPage = 0;
    QString m_title;
    QWidget* m_parent = nullptr;
    bool m_direct = false;
    QList<QSizeF> m_pageSizes;
};
