#pragma once
// The running program with a responder for the windows the security commands open: each window
// that comes up (a modal dialog or a pop-up) gets the next answer queued for its class, and a
// window nobody expected is closed with Escape and recorded, so that a test fails instead of
// waiting for ever.
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>

#include "common/MainFrameTestSupport.h"

class CDropDownBox;
class CFlatEdit;
class QWidget;

namespace security_test {

class CSecurityProgram : public mainframe_test::CRunningProgram {
protected:
    void SetUp() override;
    void TearDown() override;

    // The offscreen platform has no window manager to hand the activation back to the main
    // window when a dialog closes; keys reach its shortcuts only while it is active.
    void Reactivate();
    void OpenFile(const QString& path);

    // The next window of that class gets answer (run from the event loop, not inside the poll).
    void Expect(const char* className, std::function<void(QWidget*)> answer);
    // The class names of the windows answered or closed, in the order they came.
    QStringList m_seen;
    QStringList m_unexpected;

    // Real input on the windows.
    static void ClickWidget(QWidget* widget);
    static void TypeInto(CFlatEdit* edit, const QString& text);
    static void PressEnter(QWidget* widget);
    // Opens the box's list; the next CPopupListDlg picks the entry at index.
    void ChooseFromList(CDropDownBox* box, int index);

    // A fresh one-page text PDF in the scratch folder.
    static QString NewPdf(const QString& name);
    // Runs a checking tool (qpdf, pdftotext, pdfinfo, mutool); its standard output.
    static QString Run(const QString& program, const QStringList& arguments, int* exitCode = nullptr);
    static QString Qpdf(const QStringList& arguments, int* exitCode = nullptr);
    // qpdf --encrypt with the given passwords and key bits, restrictions as qpdf options.
    static QString EncryptedCopy(const QString& source, const QString& name, const QString& user, const QString& owner,
                                 int bits, const QStringList& restrictions = {});

private:
    void Poll();

    QTimer m_poll;
    std::map<QString, std::deque<std::function<void(QWidget*)>>> m_answers;
    QList<QPointer<QWidget>> m_handled;
};

}  // namespace security_test
