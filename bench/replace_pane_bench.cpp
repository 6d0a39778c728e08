// Replace all and its undo as the user makes them, in the real main window (offscreen): the file
// opened through the file menu, the search pane's replace panel, the words typed, a click on
// "Replace all", then Ctrl+Z in the page view. Prints the wall and CPU time of the click (until
// the pane has replaced every hit, its status written) and of the key (until the undo is done
// and the pages taken up), whether the undo put back the text of every page, and a digest of
// every page's text after Replace all and after the undo (to compare two builds).
//
//   ORVEND_BENCH_FILE=book-352.pdf ORVEND_BENCH_FIND=engine ORVEND_BENCH_REPLACE=motor
//   build/tests/orvend-replace-pane-bench
//
// A benchmark: it prints figures and fails only when it cannot drive the window.
#include <time.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

#include "contracts/CommandIds.h"
#include "contracts/IPage.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvEdt_ShowView.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"
#include "common/MainFrameTestSupport.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavSearchingView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "navigation/SearchReplaceDlg.h"
#include "uikit/SkinButton.h"

using namespace mainframe_test;

namespace {

double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Stopwatch {
    QElapsedTimer wall;
    double cpu = CpuMs();
    Stopwatch() { wall.start(); }
    void Print(const char* what) const
    {
        std::printf("%s: wall %.0f ms, CPU %.0f ms\n", what, wall.nsecsElapsed() / 1e6, CpuMs() - cpu);
    }
};

class ReplacePaneBench : public CRunningProgram {
protected:
    CSearchReplaceDlg* ReplacePanel() const
    {
        COrvEdt_NavPanelView* panel = Panel();
        auto* pane = panel ? qobject_cast<COrvEdt_NavSearchingView*>(panel->Pane(cmd::kNavSearch)) : nullptr;
        return pane ? pane->ReplacePanel() : nullptr;
    }
    COrvEdt_NavPanelView* Panel() const
    {
        CChildFrame* child = ActiveChild();
        COrvendPDFView* view = child ? child->GetDocView() : nullptr;
        COrvEdt_ShowView* show = view ? view->GetShowView() : nullptr;
        return show ? qobject_cast<COrvEdt_NavPanelView*>(show->GetNavPanel()) : nullptr;
    }
    void ClickOn(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        Click(widget, widget->rect().center());
        ProcessEvents();
    }
    static QByteArray Digest(const QStringList& texts)
    {
        return QCryptographicHash::hash(texts.join(QChar(0)).toUtf8(), QCryptographicHash::Sha1).toHex();
    }
    QStringList PageTexts() const
    {
        QStringList texts;
        COrvendPDFDoc* document = ActiveDocument();
        for (int i = 0; document && i < document->GetPageCount(); ++i) {
            IPD_Page* engine = document->GetPage(i) ? document->GetPage(i)->GetEnginePage() : nullptr;
            EngineRef<IPD_TextPage> text(engine ? engine->GetTextPage() : nullptr);
            texts.append(text && text->Load() == 0 && text->CountChars() > 0
                             ? QString::fromUtf8(text->GetText(0, text->CountChars()))
                             : QString());
        }
        return texts;
    }
};

TEST_F(ReplacePaneBench, ReplaceAllAndUndo)
{
    const QString file = qEnvironmentVariable("ORVEND_BENCH_FILE");
    const QString find = qEnvironmentVariable("ORVEND_BENCH_FIND", QStringLiteral("engine"));
    const QString replace = qEnvironmentVariable("ORVEND_BENCH_REPLACE", QStringLiteral("motor"));
    ASSERT_TRUE(QFile::exists(file)) << "set ORVEND_BENCH_FILE to a PDF";
    // A copy: the bench never writes the file it is given.
    const QString path = QDir::temp().filePath(QStringLiteral("orvend-replace-pane-bench.pdf"));
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(file, path));
    OpenWithKeys(path);
    ASSERT_NE(ActiveDocument(), nullptr);
    const QStringList before = PageTexts();

    COrvEdt_NavPanelView* panel = Panel();
    ASSERT_NE(panel, nullptr);
    if (!panel->IsExpanded()) {
        ClickOn(ActivePageView()->viewport());
        Keys(Qt::Key_F4);
    }
    ClickOn(panel->Button(cmd::kNavSearch));
    ASSERT_NE(panel->Header(cmd::kNavSearch), nullptr);
    ClickOn(panel->Header(cmd::kNavSearch)->FindButton(cmd::kSearchReplace));
    CSearchReplaceDlg* dlg = ReplacePanel();
    ASSERT_NE(dlg, nullptr);
    ClickOn(dlg->SearchEdit());
    QTest::keyClicks(dlg->SearchEdit(), find);
    ClickOn(dlg->ReplaceEdit());
    QTest::keyClicks(dlg->ReplaceEdit(), replace);
    ProcessEvents();

    const Stopwatch replacing;
    ClickOn(dlg->ReplaceAllButton());
    replacing.Print("Replace all");
    std::printf("status: %s\n", dlg->Status()->text().simplified().toUtf8().constData());
    std::printf("pages' text after Replace all: %s\n", Digest(PageTexts()).constData());

    ClickOn(ActivePageView()->viewport());
    const Stopwatch undoing;
    Keys(Qt::Key_Z, Qt::ControlModifier);
    undoing.Print("Undo (Ctrl+Z)");
    const QStringList after = PageTexts();
    std::printf("every page's text as before: %s (%s)\n", after == before ? "yes" : "no", Digest(after).constData());
    QFile::remove(path);
}

}  // namespace
