// Links: what a click opens and what it refuses, the trust prompts before anything is opened,
// the link settings dialog filled from the link being edited, and the destination prompt of a
// new link that goes to a page view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QUrl>
#include <QWheelEvent>

#include "AnnotTestSupport.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotMenu.h"
#include "annotations/links/LinkActivation.h"
#include "annotations/tools/RectLinkTool.h"
#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/tools/SetDestinationDlg.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "uikit/ColorSwatchButton.h"

using namespace annot_test;
using Target = CLinkActivation::Target;

namespace {

// Writes the bytes to a scratch file and returns its path. A failed open is recorded as a test
// failure but does not stop the caller, which still gets the path. With executable set, the
// owner's execute bit is added to the permissions the new file already has, so the read and write
// bits stay.
QString ScratchFile(const QString& name, const QByteArray& bytes, bool executable = false)
{
    const QString path = ScratchPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

class LinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        Host();
        // The opener replaces the real hand-over to another program: it notes the URL and returns
        // true, as a successful open would. It captures this fixture, so it must not outlive the
        // test.
        CLinkActivation::SetOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        // The host is not part of the fixture, so its list could still hold paths from an earlier
        // test; the click test counts its entries exactly.
        Host()->opened.clear();
    }
    void TearDown() override
    {
        // gtest destroys the fixture after each test, and the opener holds a pointer to it; both
        // hooks are static, so they are taken out here whether or not the test set them.
        CLinkActivation::SetOpener(nullptr);
        AnnotMenu::SetRunner(nullptr);
    }
    // URLs in the order the opener got them. Tests take them out with takeFirst(), so the next
    // check for an empty list or a size of 1 covers only the clicks made since.
    QList<QUrl> opened;
};

}  // namespace

TEST_F(LinkTest, OnlyWebAndMailAddressesAreOpened)
{
    const struct {
        const char* uri;
        Target target;
    } cases[] = {
        {"https://example.org/a?b=c", Target::Web},
        {"HTTP://EXAMPLE.ORG", Target::Web},
        {"mailto:someone@example.org", Target::Mail},
        {"MailTo:someone@example.org", Target::Mail},
        {"file:///etc/passwd", Target::RefusedAddress},
        {"javascript:alert(1)", Target::RefusedAddress},
        {"ftp://example.org/file", Target::RefusedAddress},
        {"smb://server/share", Target::RefusedAddress},
        {"orvend-update://run", Target::RefusedAddress},
        {"www.example.org", Target::RefusedAddress},
        {"http:///no-host", Target::RefusedAddress},
        {"mailto:", Target::RefusedAddress},
        {"", Target::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLinkActivation::ClassifyUri(QString::fromLatin1(c.uri)), c.target) << c.uri;
}

// A mail address is opened without the parameters that are no field of a message: attach= (and
// its variants) would have the mail program send a local file the document names.
TEST_F(LinkTest, MailAddressesLoseParametersThatNameFiles)
{
    // Parameter names are compared without regard to case and after decoding: %61 is the letter a,
    // so %61ttach counts as attach. When a parameter between two others goes, the rest are joined
    // again, as in subject=Hi&body=x, and when none is left the question mark goes too.
    const struct {
        const char* uri;
        const char* opened;
    } cases[] = {
        {"mailto:a@example.org?attach=/etc/passwd", "mailto:a@example.org"},
        {"mailto:a@example.org?subject=Hi&ATTACH=%2Fhome%2Fu%2F.ssh%2Fid_rsa&body=x",
         "mailto:a@example.org?subject=Hi&body=x"},
        {"mailto:a@example.org?attachment=file:///etc/shadow&cc=b@example.org", "mailto:a@example.org?cc=b@example.org"},
        {"mailto:a@example.org?%61ttach=/etc/passwd", "mailto:a@example.org"},
        {"mailto:a@example.org?to=c@example.org&in-reply-to=%3Cid%3E", "mailto:a@example.org?to=c@example.org&in-reply-to=%3Cid%3E"},
        {"mailto:a@example.org", "mailto:a@example.org"},
    };
    for (const auto& c : cases) {
        QUrl url;
        EXPECT_EQ(Target::Mail, CLinkActivation::ClassifyUri(QString::fromLatin1(c.uri), &url)) << c.uri;
        // Compared in encoded form, so that the escapes in the in-reply-to value, %3Cid%3E, are
        // seen to pass through unchanged.
        EXPECT_EQ(QString::fromLatin1(c.opened), url.toString(QUrl::FullyEncoded)) << c.uri;
    }
}

TEST_F(LinkTest, LaunchPathsOpenOnlyFilesThatAreNoProgramsScriptsOrLaunchers)
{
    const QString pdf = ScratchFile(QStringLiteral("other.pdf"), "%PDF-1.4\n");
    const QString upperPdf = ScratchFile(QStringLiteral("OTHER2.PDF"), "%PDF-1.4\n");
    const QString text = ScratchFile(QStringLiteral("notes.txt"), "plain words\n");
    const QString script = ScratchFile(QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n", true);
    // Neither the name nor the permissions give this one away: it has no extension and no execute
    // bit, so it can be refused only for the #! at its start.
    const QString hiddenScript = ScratchFile(QStringLiteral("setup"), "#!/bin/sh\nrm -rf ~\n");
    const QString launcher = ScratchFile(QStringLiteral("app.desktop"), "[Desktop Entry]\nExec=sh\n");
    const QString windowsProgram = ScratchFile(QStringLiteral("tool.EXE"), "MZ");
    // The literal is split after \x7F because a hex escape takes in every hex digit that follows;
    // written in one piece, the E of ELF would become part of the number.
    const QString program = ScratchFile(QStringLiteral("program"),
                                        "\x7F"
                                        "ELF\x02\x01\x01",
                                        true);
    const QString disguised = ScratchPath(QStringLiteral("harmless.txt"));
    // QFile::link does not replace an existing file, so a link left by an earlier run would make
    // the assertion below fail.
    QFile::remove(disguised);
    ASSERT_TRUE(QFile::link(program, disguised));
    // Some rows exist on disk and some do not. The .msi path points nowhere and is refused by its
    // name alone; other.pdf was written above, yet without its folder it counts as a relative
    // path, whatever its type. A folder counts as an ordinary file.
    const struct {
        QString path;
        Target target;
    } cases[] = {
        {pdf, Target::PdfFile},
        {upperPdf, Target::PdfFile},
        {text, Target::File},
        {QDir::tempPath(), Target::File},
        {script, Target::RefusedFile},
        {hiddenScript, Target::RefusedFile},
        {launcher, Target::RefusedFile},
        {windowsProgram, Target::RefusedFile},
        {program, Target::RefusedFile},
        {disguised, Target::RefusedFile},
        {QStringLiteral("/nowhere/installer.msi"), Target::RefusedFile},
        {QStringLiteral("other.pdf"), Target::RelativePath},
        {QStringLiteral("../notes.txt"), Target::RelativePath},
        {QString(), Target::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLinkActivation::ClassifyLaunchPath(c.path), c.target) << c.path.toStdString();
    QString file;
    // The second argument receives the path the verdict was reached on. For a link that is the
    // target, so a caller that opens this path opens the same file that was judged.
    CLinkActivation::ClassifyLaunchPath(disguised, &file);
    EXPECT_EQ(file, program) << "a symbolic link is judged by its target";
}

namespace {

// Page 1 holds, from the top, links that go to page 2, open a web page, open a file: URL, run
// script, mail, open a text file, a PDF file, a relative path and a script; page 2 is empty.
struct LinkRow {
    // A label for the reader of the table; it is not written to the PDF.
    const char* name;
    // Raw PDF syntax put at the end of the annotation's dictionary. It may hold more than an
    // action: the editing test also passes a border style and a highlight mode through it.
    QByteArray action;
};

// Writes a PDF of two pages without text and puts one link per row on page 1. The rectangles are
// 30 high and start 50 apart: row 0 spans y 760 to 730, row 8 spans 360 to 330. Fifteen rows fit;
// a sixteenth would reach below the page's lower edge. RowPoint relies on the same numbers, so
// both must change together.
QString WriteLinkFixture(const QList<LinkRow>& rows)
{
    const QString path = ScratchPath(QStringLiteral("links.pdf"));
    QFile::remove(path);
    const int first = FirstExtraObject(2);
    QList<QByteArray> annots;
    QList<int> numbers;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int top = 760 - int(i) * 50;
        annots << "<< /Type /Annot /Subtype /Link /Rect [100 " + QByteArray::number(top - 30) + " 300 " +
                QByteArray::number(top) + "] /Border [0 0 1] /C [0 0 1] " + rows[i].action + " >>";
        // The page refers to its annotations by object number, so the numbers must run in the same
        // order as annots: row i is object first + i.
        numbers << first + int(i);
    }
    // The last argument lists annotation numbers page by page; it has an entry for page 1 only,
    // which leaves page 2 without links.
    EXPECT_TRUE(WriteTextPdf(path, {{}, {}}, annots, {numbers}));
    return path;
}

// The address goes into a PDF literal string as it is. Balanced parentheses, as in alert(1), are
// allowed there without escaping; an unbalanced one or a backslash would damage the fixture.
QByteArray Uri(const QByteArray& uri)
{
    return "/A << /S /URI /URI (" + uri + ") >>";
}

// The path is not escaped either, so the scratch folder's name must not contain a backslash or an
// unbalanced parenthesis.
QByteArray Launch(const QString& file)
{
    return "/A << /S /Launch /F (" + file.toUtf8() + ") >>";
}

// The middle of a row's rectangle, converted from page space to a point in the view. For row 2 the
// rectangle spans y 660 to 630 and x 100 to 300, and the point is (200, 645).
QPoint RowPoint(CAnnotTab& tab, int row)
{
    return tab.At(0, 200, 745 - row * 50);
}

}  // namespace

TEST_F(LinkTest, AClickGoesToTheDestinationAsksBeforeTheWebAndRefusesOtherSchemes)
{
    const QString text = ScratchFile(QStringLiteral("readme.txt"), "words\n");
    const QString pdf = ScratchFile(QStringLiteral("target.pdf"), "%PDF-1.4\n");
    const QString script = ScratchFile(QStringLiteral("evil.sh"), "#!/bin/sh\n", true);
    // The order of the rows matters: the clicks below address them by index, 0 to 8. In row 0, 6 0
    // R must be the object of page 2, so it depends on how WriteTextPdf numbers its objects. Rows
    // 5 and 7 name the same readme.txt, once with its full path and once without.
    const QString fixture = WriteLinkFixture({
        {"go to page 2", "/Dest [6 0 R /XYZ 0 792 0]"},
        {"web", Uri("https://example.org/x")},
        {"file url", Uri("file:///etc/passwd")},
        {"javascript", Uri("javascript:alert(1)")},
        {"mail", Uri("mailto:someone@example.org")},
        {"text file", Launch(text)},
        {"pdf file", Launch(pdf)},
        {"relative", Launch(QStringLiteral("readme.txt"))},
        {"script", Launch(script)},
    });
    CAnnotTab tab(fixture);
    ASSERT_TRUE(tab.IsOpen());
    COrvEdt_PDFView* view = tab.View();

    // A destination: the view goes there, nothing is asked.
    const int scrollBefore = view->GetViewer()->GetScrollY();
    {
        // No answers are prepared, since no dialog may appear. Each step has its own block, so
        // Seen() lists only the dialogs of that step.
        CModalAnswers answers({});
        Click(view, RowPoint(tab, 0));
        EXPECT_TRUE(answers.Seen().isEmpty());
    }
    // The margin of 500 tells a jump to the next page from a small scroll.
    EXPECT_GT(view->GetViewer()->GetScrollY(), scrollBefore + 500) << "page 2 is shown";
    // RowPoint works on page 1, so the view has to be back there and settled before the next
    // click.
    view->GoToPage(0, 0);
    Settle(view);

    // A web address: asked first; "否" opens nothing, "是" opens it.
    {
        // Answer(2) declines a prompt and Answer(1) accepts it.
        CModalAnswers answers({Answer(2)});
        Click(view, RowPoint(tab, 1));
        EXPECT_EQ(answers.Seen(), QStringList{QStringLiteral("COrvEdt_TrustWebSiteDlg")});
    }
    EXPECT_TRUE(opened.isEmpty());
    {
        CModalAnswers answers({Answer(1)});
        Click(view, RowPoint(tab, 1));
    }
    // An assertion, not an expectation, because takeFirst() on an empty list is undefined.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.takeFirst(), QUrl(QStringLiteral("https://example.org/x")));

    // file: and javascript: are refused with a message; nothing is asked or opened.
    for (int row : {2, 3}) {
        // The prepared answer would accept a trust prompt if one came up, so the empty list after
        // the loop shows that consent is not even offered for these schemes.
        CModalAnswers answers({Answer(1)});
        Click(view, RowPoint(tab, row));
        EXPECT_EQ(answers.Seen(), QStringList{QStringLiteral("QMessageBox")}) << row;
    }
    EXPECT_TRUE(opened.isEmpty());

    // Mail: asked, then opened.
    {
        CModalAnswers answers({Answer(1)});
        Click(view, RowPoint(tab, 4));
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.takeFirst().scheme(), QStringLiteral("mailto"));

    // A file: asked, then opened as a file URL; a PDF file opens in the program.
    {
        CModalAnswers answers({Answer(1)});
        Click(view, RowPoint(tab, 5));
        EXPECT_EQ(answers.Seen(), QStringList{QStringLiteral("COrvEdt_TrustLanchFileDlg")});
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.takeFirst(), QUrl::fromLocalFile(text));
    {
        CModalAnswers answers({Answer(1)});
        Click(view, RowPoint(tab, 6));
    }
    EXPECT_TRUE(opened.isEmpty());
    // The PDF path reaches the host rather than the opener, which is why opened stays empty.
    EXPECT_EQ(Host()->opened, QStringList{pdf});

    // A relative path and a script: refused with a message, never asked for.
    for (int row : {7, 8}) {
        CModalAnswers answers({Answer(1)});
        Click(view, RowPoint(tab, row));
        EXPECT_EQ(answers.Seen(), QStringList{QStringLiteral("QMessageBox")}) << row;
    }
    EXPECT_TRUE(opened.isEmpty());
    // Still the one entry from the PDF row; the list is not cleared in between.
    EXPECT_EQ(Host()->opened.size(), 1);
    EXPECT_FALSE(tab.Document()->IsModified());
}

// Clicked on the page, such a link asks and opens the address without the file.
TEST_F(LinkTest, AClickedMailLinkOpensWithoutItsAttachment)
{
    const QString fixture = WriteLinkFixture({{"mail", Uri("mailto:a@example.org?subject=Hi&attach=/etc/passwd")}});
    CAnnotTab tab(fixture);
    ASSERT_TRUE(tab.IsOpen());
    {
        CModalAnswers answers({Answer(1)});
        Click(tab.View(), RowPoint(tab, 0));
        EXPECT_EQ(answers.Seen(), QStringList{QStringLiteral("COrvEdt_TrustWebSiteDlg")});
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.takeFirst(), QUrl(QStringLiteral("mailto:a@example.org?subject=Hi")));
}

TEST_F(LinkTest, EditingALinkShowsItsOwnSettings)
{
    // The fixture gives each link /Border with width 1, and this row adds /BS with width 3. The
    // dialog must show 3, so /BS takes precedence over /Border.
    const QString fixture = WriteLinkFixture({
        {"dashed web", "/BS << /W 3 /S /D >> /H /O " + Uri("https://example.org/edit")},
    });
    CAnnotTab tab(fixture);
    ASSERT_TRUE(tab.IsOpen());
    IPD_Annot* link = tab.Annot(0, 0);
    // Set on the annotation directly, so the swatch has to show the link's present colour and not
    // the /C value in the file. This does not mark the document modified, which the check after
    // the cancelled dialog relies on.
    link->SetColor(0x00FF00);
    AnnotMenu::SetRunner([](const std::vector<AnnotMenu::Item>&) { return cmd::kLinkMenuEdit; });
    struct Shown {
        // The values are copied out while the dialog is open and checked afterwards. The highlight
        // starts at -1 so that a value never read cannot pass for index 0.
        int action = 0;
        QString address;
        int width = 0, style = 0, highlight = -1;
        bool visible = false;
        ColorRef colour = 0;
    } shown;
    {
        CModalAnswers answers({Answer(2, [&](QDialog* dialog) {
            auto* settings = qobject_cast<COrvEdt_LinkSettingDlg*>(dialog);
            // 2 is this test's own mark for a checked web page button; 0 means it was not checked.
            shown.action = settings->ActionButton(COrvEdt_LinkSettingDlg::kOpenWebPage)->isChecked() ? 2 : 0;
            shown.address = settings->WebEdit()->text();
            shown.width = settings->WidthBox()->currentData().toInt();
            shown.style = settings->BorderBox()->currentData().toInt();
            shown.highlight = settings->HighlightBox()->currentData().toInt();
            shown.visible = settings->VisibleCheck()->isChecked();
            shown.colour = settings->Swatch()->GetColor();
        })});
        RightClick(tab.View(), RowPoint(tab, 0));
        EXPECT_EQ(answers.Seen(), QStringList{QStringLiteral("COrvEdt_LinkSettingDlg")});
    }
    EXPECT_EQ(shown.action, 2);
    EXPECT_EQ(shown.address, QStringLiteral("https://example.org/edit"));
    EXPECT_EQ(shown.width, 3);
    EXPECT_EQ(shown.style, int(COrvEdt_LinkSettingDlg::kDashed));
    EXPECT_EQ(shown.highlight, 2);
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.colour, ColorRef(0x00FF00));
    EXPECT_FALSE(tab.Document()->IsModified()) << "cancelled: nothing changed";

    // Hiding the rectangle takes the link's border away.
    {
        CModalAnswers answers({Answer(1, [](QDialog* dialog) {
            auto* settings = qobject_cast<COrvEdt_LinkSettingDlg*>(dialog);
            settings->VisibleCheck()->setChecked(false);
            settings->accept();
        })});
        RightClick(tab.View(), RowPoint(tab, 0));
    }
    // A hidden rectangle is stored as a border of width 0; the address is left as it was.
    EXPECT_EQ(link->GetBorderWidth(), 0);
    EXPECT_STREQ(link->GetURI(), "https://example.org/edit");
    EXPECT_TRUE(tab.Document()->IsModified());
}

TEST_F(LinkTest, ANewLinkToAPageViewIsKeptOnlyWhenItsDestinationIsConfirmed)
{
    CAnnotTab tab(WriteLinkFixture({}));
    ASSERT_TRUE(tab.IsOpen());
    COrvEdt_PDFView* view = tab.View();
    auto* tool = static_cast<CRectLinkTool*>(Host()->FindTool("RectLink"));
    // Draws one link. The link tool must be chosen again for each one, because the current tool is
    // back to Hand as soon as the drag ends, while the destination prompt is still open.
    const auto drawLink = [&] {
        view->ExecuteCommand(cmd::kToolLink);
        CModalAnswers answers({Answer(1)});  // "下一个": go to a page view
        Drag(view, tab.At(0, 100, 400), tab.At(0, 250, 350));
        EXPECT_STREQ(Host()->GetCurrentTool()->GetName(), "Hand");
    };

    drawLink();
    ASSERT_EQ(tab.AnnotCount(0), 1);
    ASSERT_NE(tool->DestinationPrompt(), nullptr);
    EXPECT_TRUE(tool->DestinationPrompt()->isVisible());
    tool->DestinationPrompt()->reject();
    EXPECT_EQ(tab.AnnotCount(0), 0) << "cancelled: the new link goes";
    // The cancelled link leaves no undo step behind, so undo cannot bring it back.
    EXPECT_FALSE(tab.Document()->GetUndoManager()->CanUndo());

    drawLink();
    ASSERT_EQ(tab.AnnotCount(0), 1);
    // The wheel over the prompt scrolls the document behind it.
    CSetDestinationDlg* prompt = tool->DestinationPrompt();
    const int scroll = view->GetViewer()->GetScrollY();
    // The angle delta of -240 stands for two wheel notches of 120 each, turned towards the user,
    // so the scroll position must grow.
    QWheelEvent wheel(QPointF(5, 5), QPointF(prompt->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(prompt, &wheel);
    EXPECT_GT(view->GetViewer()->GetScrollY(), scroll);
    // The destination is read from the view when the prompt is accepted, so moving to page index 1
    // first makes the link point to page 2.
    view->GoToPage(1, 1);
    tool->DestinationPrompt()->accept();
    PD_Destination destination;
    ASSERT_TRUE(tab.Annot(0, 0)->GetGoToDestination(&destination));
    EXPECT_EQ(destination.pageIndex, 1);
    EXPECT_TRUE(tab.Document()->IsModified());
    ASSERT_TRUE(tab.Document()->GetUndoManager()->CanUndo());
    // One undo removes the link altogether: drawing it and giving it a destination form a single
    // step.
    tab.Document()->GetUndoManager()->Undo();
    EXPECT_EQ(tab.AnnotCount(0), 0);
}
