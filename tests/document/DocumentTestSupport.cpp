/*
 * Builds PDFs of known page widths through the engine, reads them back through the engine or qpdf,
 * and supplies the host, services, prompt answers and notice log that document tests run with.
 * Engine work goes through App() first, since its first call loads the engine and sets up the
 * shared host. Prompts are answered from a timer, so a ModalDriver has to exist before the call
 * that blocks in a modal dialog.
 */
#include "document/DocumentTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/Host.h"
#include "services/ViewHistoryList.h"
#include "common/TestEnvironment.h"
#include "contracts/IDocument.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_PageOrganizer.h"
#include "engine/PDSDK.h"
#include "program/ProgramWiring.h"
#include "security/PasswordPromptDlg.h"
#include "uikit/FlatEdit.h"
#include "uikit/MaskWnd.h"
#include "uikit/SkinButton.h"

namespace doctest {

CHost* App()
{
    // The lambda runs on the first call only, and the engine is loaded before the host is
    // constructed and initialized.
    static CHost* host = [] {
        if (!PDF_IsSDKLoaded())
            PDF_LoadSDK(nullptr);
        // Never deleted: it lives as long as the test program, like the real one.
        auto* made = new CHost();
        made->Initialize();
        return made;
    }();
    return host;
}

const CDocumentServices& Services()
{
    // Static because the services are given its address; declared before them, it is also
    // destroyed after them.
    static CViewHistoryList history;
    static const CDocumentServices services =
        ProgramWiring::MakeDocumentServices(App(), &history, nullptr, [] { return nullptr; });
    return services;
}

QString MakePdf(const QString& path, const PdfSpec& spec)
{
    // Called for its side effect: the engine must be loaded before the first document is created.
    App();
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    // An empty width list gives a document with no pages, and 100 merely fills the width argument.
    document->CreateNew(spec.widths.value(0, 100), 500, spec.widths.isEmpty() ? 0 : 1);
    // One page per width: the first is made by CreateNew; the others come from small documents.
    for (qsizetype i = 1; i < spec.widths.size(); ++i) {
        EngineRef<IPD_Document> single(PDSDK_NewDocument());
        single->CreateNew(spec.widths[i], 500, 1);
        EngineRef<IPD_PageOrganizer> pages(document->GetPageOrganizer());
        const int index = 0;
        // Inserting at i appends, as the document has i pages by then: with 200, 300, 400, the 300
        // goes in at 1 and the 400 at 2.
        pages->InsertPages(int(i), single.get(), &index, 1);
    }
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    creator->Attach(document.get(), PD_CREATE_COMPRESS);
    if (spec.cipher)
        creator->SetEncryption(spec.permissions, spec.ownerPassword.toUtf8().constData(),
                               spec.userPassword.toUtf8().constData(), spec.cipher, spec.keyLength, 1);
    const int status = creator->Save(path.toUtf8().constData(), nullptr, nullptr);
    // A failed save marks the test as failed but does not stop it; the path is returned either
    // way.
    EXPECT_EQ(status, 0) << path.toStdString();
    return path;
}

QString ScratchDir(const char* prefix)
{
    return QString::fromStdString(orvend::test::MakeScratchDir(prefix));
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool QpdfAccepts(const QString& path, const QString& password)
{
    QStringList arguments{QStringLiteral("--check")};
    if (!password.isEmpty())
        arguments << QStringLiteral("--password=") + password;
    arguments << path;
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), arguments);
    qpdf.waitForFinished(60000);
    return qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

QList<int> PageWidthsOfFile(const QString& path, const QString& password)
{
    App();
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    document->SetPassword(password.isEmpty() ? nullptr : password.toUtf8().constData());
    QList<int> widths;
    if (document->Load(path.toUtf8().constData(), 0) != PD_LOAD_OK)
        return widths;
    // A document without pages also ends in an empty list, just like a failed load.
    for (int i = 0; i < document->CountPages(); ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        widths.append(qRound(page->GetWidth()));
    }
    return widths;
}

ModalDriver::ModalDriver(std::vector<Step> steps) : m_steps(std::move(steps)), m_timer(new QTimer)
{
    QObject::connect(m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer->start(10);
}

ModalDriver::~ModalDriver()
{
    // Deleting the timer drops its connection and any pending reset that uses it as context, so
    // neither lambda can run on a destroyed driver.
    delete m_timer;
}

void ModalDriver::Poll()
{
    // The timer keeps firing inside a dialog's own event loop, which is how a blocked test still
    // gets its answer. Modal widgets that are not a QDialog are left alone.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog == m_last || !dialog->isVisible())
        return;
    // Keeps one showing from using up two steps while the dialog is still closing. The mark is
    // cleared on a later event loop pass, so a dialog that its step left open is recorded again
    // and takes the next step.
    m_last = dialog;
    m_seen << QString::fromLatin1(dialog->metaObject()->className());
    // With two steps and three dialogs, the third is rejected, Seen() lists three names and
    // Remaining() is 0.
    if (m_next < m_steps.size())
        m_steps[m_next++](dialog);
    else
        dialog->reject();  // unexpected: end it so that the test does not hang
    // A dialog object may be reused for the next prompt: forget it once it is closed.
    QTimer::singleShot(0, m_timer, [this] { m_last = nullptr; });
}

ModalDriver::Step TypePassword(const QString& password)
{
    return [password](QDialog* dialog) {
        auto* prompt = qobject_cast<CPasswordPromptDlg*>(dialog);
        // On another kind of dialog this leaves only the step, not the test body, and the dialog
        // stays open for the next poll.
        ASSERT_NE(prompt, nullptr);
        prompt->PasswordEdit()->setText(password);
        prompt->OkButton()->click();
    };
}

ModalDriver::Step CancelDialog()
{
    return [](QDialog* dialog) { dialog->reject(); };
}

ModalDriver::Step AcceptDialog()
{
    return [](QDialog* dialog) { dialog->accept(); };
}

QString RecordingObserver::List(const QList<int>* pages)
{
    QStringList texts;
    // A null list reads the same as an empty one, "[]"; pages 0 and 2 give "[0,2]".
    for (int page : pages ? *pages : QList<int>())
        texts << QString::number(page);
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString RecordingObserver::Box(const FloatRect& box)
{
    return QStringLiteral("%1,%2,%3,%4").arg(box.left).arg(box.bottom).arg(box.right).arg(box.top);
}

void RecordingObserver::Add(IDocument* document, const char* what, int a, const QString& b)
{
    // Notices about other documents are dropped, so the log follows a single document.
    if (document != m_document)
        return;
    // The page count is read when the notice arrives, so before and after entries can show the
    // change.
    log << QStringLiteral("%1 %2 %3 pages=%4").arg(QLatin1String(what)).arg(a).arg(b).arg(document->GetPageCount());
}

}  // namespace doctest
