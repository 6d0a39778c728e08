// The conversion progress dialogs, as they run on a real file.
#include <QDeadlineTimer>

#include "FitOpeners.h"
#include "conversion/tools/OFD2PDFDlg.h"
#include "conversion/tools/PDF2ImgDlg.h"
#include "tests/mainframe/MainFrameTestSupport.h"

FIT_OPENER(PdfToImages)
{
    const QString source = run.Scratch(QStringLiteral("images.pdf"));
    if (!mainframe_test::WriteTextPdf(source, {{QStringLiteral("Hello world")}, {QStringLiteral("Second page")}})) {
        run.Fault(QStringLiteral("export pictures: no source"));
        return;
    }
    CPDF2ImgDlg dialog(run.Frame());
    dialog.SetSource(source);
    dialog.SetTargetFolder(run.Scratch(QStringLiteral("images")));
    run.WithModal([&] { dialog.DoModal(); }, [&](QWidget*) { run.Check(&dialog, QStringLiteral("export pictures")); });
}

FIT_OPENER(OfdToPdf)
{
    for (const QStringList& sources :
         {QStringList{run.Scratch(QStringLiteral("invoice.ofd"))},
          QStringList{run.Scratch(QStringLiteral("invoice 1.ofd")), run.Scratch(QStringLiteral("invoice 2.ofd"))}}) {
        COFD2PDFDlg dialog(run.Frame());
        dialog.SetSources(sources);
        // The files are not OFD packages: the dialog ends on its failure, naming each file.
        run.WithModal([&] { dialog.DoModal(); },
                      [&](QWidget*) {
                          QDeadlineTimer deadline(30000);
                          while (dialog.CurrentState() != COFD2PDFDlg::Done && !deadline.hasExpired())
                              run.ProcessEvents(10);
                          run.Check(&dialog, QStringLiteral("OFD to PDF, %1 files").arg(sources.size()));
                      });
    }
}
