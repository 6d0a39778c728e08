#pragma once
// The texts-fit test's openers: each shows one or more of the program's windows (a dialog, a
// pane) with its longest texts and each message it can show, and has every state checked. A
// subsystem's openers live in one file beside this one and register themselves at start-up;
// the test runs them all and then fails for every window class of the sources
// (WindowClasses.h) that no check saw, so a new window cannot go unchecked.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

#include "mainframe/MainFrame.h"
class COrvendPDFApp;
class COrvendPDFDoc;
class COrvEdt_PDFView;
class QDialog;
class QWidget;

// What an opener is given: the running program with one two-page document open in a 1024 px
// wide main window, in the language under test.
class IFitRun {
public:
    virtual ~IFitRun() = default;
    virtual CMainFrame* Frame() const = 0;
    virtual COrvendPDFApp* App() const = 0;
    virtual COrvendPDFDoc* ActiveDocument() const = 0;
    virtual COrvEdt_PDFView* ActivePageView() const = 0;
    // A path in the test's scratch folder.
    virtual QString Scratch(const QString& name) const = 0;

    // Checks the window's texts as shown now; painted parts (a drawn close box) are given in the
    // window's coordinates and no text may lie under them.
    virtual void Check(QWidget* root, const QString& where, const QList<QRect>& painted = {}) = 0;
    // Shows a window of the opener's own at the size its layout asks, checks it and hides it.
    virtual void CheckShown(QWidget* window, const QString& where, const QList<QRect>& painted = {}) = 0;
    // Runs open (which shows a modal window, e.g. by a command or DoModal), hands the first modal
    // window to each (which checks what it wants) and then closes it.
    virtual void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& each) = 0;
    // Runs a main-window command as its button does and checks each window it opens.
    virtual void CheckCommand(unsigned command, const QString& where, unsigned tab = 0) = 0;
    virtual void Fault(const QString& text) = 0;

    virtual void ProcessEvents(int ms = 0) = 0;
    virtual void Click(QWidget* widget, const QPoint& point) = 0;
    virtual void ClickTab(unsigned tabCommand) = 0;
    virtual void ClickToolPane(unsigned command) = 0;
};

using FitOpener = void (*)(IFitRun&);

bool RegisterFitOpener(const char* name, FitOpener opener);
// In the order of their names, so that runs are alike.
std::vector<std::pair<QString, FitOpener>> FitOpeners();

#define FIT_OPENER(name)                                                                            \
    static void FitOpener_##name(IFitRun& run);                                                    \
    [[maybe_unused]] static const bool kFitOpener_##name = RegisterFitOpener(#name, &FitOpener_##name); \
    static void FitOpener_##name(IFitRun& run)
