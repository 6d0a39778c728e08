// The conversion progress dialogs, as they run on a real file.
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>

#include "FitOpeners.h"
#include "conversion/tools/OFD2PDFDlg.h"
#include "conversion/tools/PDF2ImgDlg.h"
#include "common/MainFrameTestSupport.h"

namespace {

// Checks a window as it is shown (laid out, not yet on the screen): a dialog whose work may end,
// and close it, before a watcher first looks at it.
class CCheckOnShow : public QObject {
public:
    CCheckOnShow(IFitRun& run, QWidget* window, const QString& where) : m_run(run), m_window(window), m_where(where)
    {
        window->installEventFilter(this);
    }
    bool Checked() const { return m_checked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && !m_checked) {
            m_checked = true;
            m_run.Check(m_window, m_where);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    IFitRun& m_run;
    QWidget* m_window;
    QString m_where;
    bool m_checked = false;
};

}  // namespace

FIT_OPENER(PdfToImages)
{
    const QString source = run.Scratch(QStringLiteral("images.pdf"));
    if (!mainframe_test::WriteTextPdf(source, {{QStringLiteral("Hello world")}, {QStringLiteral("Second page")}})) {
        run.Fault(QStringLiteral("export pictures: no source"));
        return;
    }
    CPDF2ImgDlg dialog(run.Frame());
    dialog.SetSource(source);
    // Each language's run starts from an empty folder: the pictures an earlier run left would be
    // asked about first, and that question, closed, ends the export before its dialog shows.
    const QString folder = run.Scratch(QStringLiteral("images"));
    QDir(folder).removeRecursively();
    dialog.SetTargetFolder(folder);
    // The export of two pages may be over, and its question asked, before a watcher looks: the
    // dialog is checked as it shows, and whatever modal window then comes is closed.
    CCheckOnShow check(run, &dialog, QStringLiteral("export pictures"));
    run.WithModal([&] { dialog.DoModal(); }, [](QWidget*) {});
    if (!check.Checked())
        run.Fault(QStringLiteral("export pictures: the dialog was not shown"));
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
