// The command line's file opened, and its first page recorded, on a thread started before the
// application object: the document's own opening takes it, and whatever it cannot take as it is
// opens the usual way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "contracts/IDocument.h"
#include "common/WaitFor.h"
#include "document/frame/OrvendPDFView.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Creator.h"
#include "engine/PDSDK.h"
#include "engine/ViewerImpl.h"
#include "mainframe/MainFrame.h"
#include "program/FirstPageAhead.h"
#include "program/OrvendPDFApp.h"
#include "security/PasswordPromptDlg.h"
#include "uikit/FlatEdit.h"
#include "uikit/SkinButton.h"

namespace {

using orvend::test::WaitFor;

// A file of pageCount blank pages written by the engine, encrypted with the user password when
// one is given.
QString WritePdf(const QString& path, int pageCount, const QString& userPassword = QString())
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    EXPECT_EQ(document->CreateNew(300, 400, pageCount), 0);
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    creator->Attach(document.get(), PD_CREATE_COMPRESS);
    if (!userPassword.isEmpty())
        creator->SetEncryption(-4, "owner", userPassword.toUtf8().constData(), PD_CIPHER_AES, 16, 1);
    EXPECT_EQ(creator->Save(path.toUtf8().constData(), nullptr, nullptr), 0);
    return path;
}

// The start-up of a copy given path on its command line, with the file opened ahead as main
// opens it: the engine loaded first, the opening started before the application object.
class FirstPageAheadTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_EQ(PDF_LoadSDK(nullptr), 0);
    }

    QString PathOf(const char* name) const { return QDir(m_folder.path()).absoluteFilePath(QString::fromLatin1(name)); }

    COrvEdt_PDFView* PageView(COrvendPDFApp& app) const
    {
        COrvendPDFView* view = app.MainFrame() ? app.MainFrame()->GetActiveDocView() : nullptr;
        return view ? view->GetPDFView() : nullptr;
    }

    QTemporaryDir m_folder;
};

TEST_F(FirstPageAheadTest, TheCommandLineFileIsOpenedOnceAndItsFirstPageIsRecordedForTheView)
{
    const QString path = WritePdf(PathOf("book.pdf"), 3);
    char program[] = "orvendpdf";
    QByteArray file = path.toLocal8Bit();
    char* argv[] = {program, file.data()};
    EXPECT_EQ(CFirstPageAhead::FileOfCommandLine(2, argv), path);

    CFirstPageAhead ahead;
    ahead.Start(path);
    COrvendPDFApp app;
    app.SetFirstPageAhead(&ahead);
    ASSERT_TRUE(app.InitInstance({path}));
    // The document is the one opened ahead: the file was not opened again.
    EXPECT_TRUE(ahead.WasTaken());
    IDocument* document = app.GetActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPageCount(), 3);
    // The view's first page is the recording made ahead.
    COrvEdt_PDFView* view = PageView(app);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&app] { return app.MainFrame()->HasPainted(); }));
    auto* viewer = orvend::engine::ViewerImpl::From(view->GetViewer());
    ASSERT_TRUE(WaitFor([viewer] { return viewer->PagesTakenAhead() == 1; }));
    EXPECT_EQ(app.ExitInstance(), 0);
}

// A file that needs a password, one that changed after it was opened ahead and one the engine
// cannot open are opened the usual way: the password prompt, the new file, the error message.
TEST_F(FirstPageAheadTest, WhatCannotBeTakenAsItIsOpensAsBefore)
{
    enum class Kind { Password, Changed, Damaged };
    struct Case {
        Kind kind;
        const char* name;
        bool opens;
        int pages;
        const char* prompt;
    };
    const Case cases[] = {
        {Kind::Password, "locked.pdf", true, 2, "CPasswordPromptDlg"},
        {Kind::Changed, "changed.pdf", true, 5, nullptr},
        {Kind::Damaged, "damaged.pdf", false, 0, "COrvEdt_OpenPDFErroDlg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(c.name);
        if (c.kind == Kind::Password)
            WritePdf(path, 2, QStringLiteral("user"));
        else if (c.kind == Kind::Changed)
            WritePdf(path, 2);
        else {
            QFile damaged(path);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write("%PDF-1.7\nnothing a reader could use\n");
        }
        CFirstPageAhead ahead;
        ahead.Start(path);
        if (c.kind == Kind::Changed) {
            ASSERT_TRUE(WaitFor([&ahead] { return ahead.IsDone(); }));
            WritePdf(path, 5);  // another file under the same name
        }

        QStringList prompts;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&prompts] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            prompts.append(QString::fromLatin1(modal->metaObject()->className()));
            if (auto* prompt = qobject_cast<CPasswordPromptDlg*>(modal)) {
                prompt->PasswordEdit()->setText(QStringLiteral("user"));
                prompt->OkButton()->click();
            } else {
                modal->close();
            }
        });
        answer.start(20);
        COrvendPDFApp app;
        app.SetFirstPageAhead(&ahead);
        EXPECT_EQ(app.InitInstance({path}), c.opens);
        answer.stop();
        EXPECT_FALSE(ahead.WasTaken());
        EXPECT_EQ(prompts, c.prompt ? QStringList{QString::fromLatin1(c.prompt)} : QStringList());
        IDocument* document = app.GetActiveDocument();
        EXPECT_EQ(document ? document->GetPageCount() : 0, c.pages);
        EXPECT_EQ(app.ExitInstance(), 0);
        ASSERT_EQ(PDF_LoadSDK(nullptr), 0);  // shut-down unloaded the engine
    }
}

// A start-up that ends before opening (the register switch) stops the opening and lets go of
// its document before the engine is unloaded.
TEST_F(FirstPageAheadTest, AStartUpThatEndsEarlyStopsTheOpening)
{
    const QString path = WritePdf(PathOf("unused.pdf"), 1);
    CFirstPageAhead ahead;
    ahead.Start(path);
    COrvendPDFApp app;
    app.SetFirstPageAhead(&ahead);
    EXPECT_FALSE(app.InitInstance({path, QStringLiteral("/Regserver")}));
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(ahead.IsDone());
    EXPECT_FALSE(ahead.WasTaken());
    EXPECT_FALSE(PDF_IsSDKLoaded());
}

}  // namespace
