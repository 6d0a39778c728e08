/*
 * Works out what a clicked link leads to and, once the user agrees, opens it. Follow is the way
 * in: it tries a destination in the document first, then an address, then a file path, and acts on
 * the first one the link has. ClassifyUri and ClassifyLaunchPath only judge and fill in what to
 * open, while Follow shows the refusal or the trust prompt. What the user accepts goes to OpenUrl,
 * except a PDF file when there is a host, which opens it itself. The opener set by SetOpener is
 * shared by the whole process.
 */
#include "annotations/links/LinkActivation.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QSet>
#include <QUrlQuery>

#include "app/prompts/LinkPromptStyle.h"
#include "app/prompts/OrvEdt_TrustLanchFileDlg.h"
#include "app/prompts/OrvEdt_TrustWebSiteDlg.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_Annot.h"
#include "services/LangService.h"

namespace {

// The static sits inside the function so that it exists at the first call, whichever code makes
// it. The reference lets SetOpener replace the stored opener; while that is empty, OpenUrl falls
// back to the desktop.
CLinkActivation::Opener& TheOpener()
{
    static CLinkActivation::Opener opener;
    return opener;
}

// File name endings of programs, scripts and launchers on any system: never opened from a
// document, whatever the desktop would do with them.
bool HasProgramSuffix(const QString& fileName)
{
    static const QSet<QString> suffixes = {
        QStringLiteral("exe"),      QStringLiteral("com"),     QStringLiteral("bat"),  QStringLiteral("cmd"),
        QStringLiteral("msi"),      QStringLiteral("scr"),     QStringLiteral("pif"),  QStringLiteral("cpl"),
        QStringLiteral("vbs"),      QStringLiteral("vbe"),     QStringLiteral("js"),   QStringLiteral("jse"),
        QStringLiteral("wsf"),      QStringLiteral("wsh"),     QStringLiteral("hta"),  QStringLiteral("ps1"),
        QStringLiteral("psm1"),     QStringLiteral("lnk"),     QStringLiteral("reg"),  QStringLiteral("jar"),
        QStringLiteral("desktop"),  QStringLiteral("sh"),      QStringLiteral("bash"), QStringLiteral("zsh"),
        QStringLiteral("csh"),      QStringLiteral("ksh"),     QStringLiteral("fish"), QStringLiteral("py"),
        QStringLiteral("pyw"),      QStringLiteral("pl"),      QStringLiteral("rb"),   QStringLiteral("php"),
        QStringLiteral("appimage"), QStringLiteral("run"),     QStringLiteral("bin"),  QStringLiteral("elf"),
        QStringLiteral("deb"),      QStringLiteral("rpm"),     QStringLiteral("snap"), QStringLiteral("flatpakref"),
        QStringLiteral("apk"),      QStringLiteral("command"),
    };
    // Just the part after the last dot counts, in lower case: "setup.txt.EXE" gives "exe" and
    // matches, "run.sh.txt" gives "txt" and does not. A name without a dot has no ending to match.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && suffixes.contains(fileName.mid(dot + 1).toLower());
}

// Programs and scripts by what the file holds: executables, shared libraries, scripts (which the
// shared MIME database derives from application/x-executable) and desktop entries.
bool IsProgramByContent(const QString& file)
{
    // The default match mode weighs the file's name as well as its contents. inherits() below also
    // accepts types derived from a listed one, so the list can stay short.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    static const char* const kinds[] = {
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
        "application/java-archive",
        "application/x-perl",
        "text/x-python",
        "application/javascript",
        "application/x-ruby",
    };
    for (const char* kind : kinds)
        if (type.inherits(QString::fromLatin1(kind)))
            return true;
    return false;
}

// Null without a page or a view; the message box of Refuse then has no parent.
QWidget* ViewWindow(IPage* page)
{
    IPageView* view = page ? page->GetView() : nullptr;
    return view ? view->GetWindow() : nullptr;
}

// A mail address keeps only the fields of a message (RFC 6068): a parameter such as attach=
// would have the mail program attach a local file the document chose and send it away.
QUrl WithMailFieldsOnly(const QUrl& mail)
{
    static const QStringList kMessageFields = {QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                               QStringLiteral("subject"), QStringLiteral("body"),
                                               QStringLiteral("in-reply-to")};
    const QUrlQuery given(mail);
    QUrlQuery kept;
    // Items are read and written back in encoded form, so kept values pass through unchanged. The
    // name is decoded for the comparison alone: "%61ttach" is judged as "attach" and dropped. From
    // "subject=Hi&attach=x" just "subject=Hi" remains.
    for (const auto& [key, value] : given.queryItems(QUrl::FullyEncoded))
        if (kMessageFields.contains(QUrl::fromPercentEncoding(key.toUtf8()).trimmed(), Qt::CaseInsensitive))
            kept.addQueryItem(key, value);
    QUrl result(mail);
    // A null string removes the query altogether, so no bare "?" is left when nothing was kept.
    result.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return result;
}

}  // namespace

void CLinkActivation::SetOpener(Opener opener)
{
    TheOpener() = std::move(opener);
}

void CLinkActivation::OpenUrl(const QUrl& url)
{
    if (TheOpener())
        TheOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void CLinkActivation::Refuse(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Warning, LangText(32951), message, QMessageBox::Ok, parent);
    // The message names text from the document: never rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The url is written for Web and Mail only and keeps its old value otherwise.
CLinkActivation::Target CLinkActivation::ClassifyUri(const QString& uri, QUrl* url)
{
    const QString text = uri.trimmed();
    if (text.isEmpty())
        return Target::None;
    const QUrl parsed(text, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid())
        return Target::RefusedAddress;
    // A web address needs a host, so "http:" alone falls through to RefusedAddress. So does a
    // mailto address that names its recipients only in the query, because its path is empty.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty()) {
        if (url)
            *url = parsed;
        return Target::Web;
    }
    if (scheme == QLatin1String("mailto") && !parsed.path().isEmpty()) {
        if (url)
            *url = WithMailFieldsOnly(parsed);
        return Target::Mail;
    }
    return Target::RefusedAddress;
}

CLinkActivation::Target CLinkActivation::ClassifyLaunchPath(const QString& path, QString* file)
{
    if (path.isEmpty())
        return Target::None;
    const QFileInfo given(path);
    // Tested before anything is resolved, as a relative path would otherwise be looked up from the
    // program's current directory.
    if (given.isRelative())
        return Target::RelativePath;
    // A symbolic link is judged by what it leads to.
    const QString canonical = given.canonicalFilePath();
    // canonicalFilePath() is empty when the file does not exist, a broken link included. The
    // absolute path then takes its place, and the file is judged by name alone.
    const QString target = canonical.isEmpty() ? given.absoluteFilePath() : canonical;
    const QFileInfo resolved(target);
    if (file)
        *file = target;
    // Folders leave before the name and permission checks: a folder called "tools.bin" is still
    // File, and the execute bit folders usually carry does not count against them.
    if (resolved.isDir())
        return Target::File;
    // Both names count: a link "report.pdf" leading to "run.sh" is refused for its target, and
    // "run.sh" leading to "notes.txt" for its own name.
    if (HasProgramSuffix(given.fileName()) || HasProgramSuffix(resolved.fileName()))
        return Target::RefusedFile;
    if (resolved.exists() && ((resolved.isExecutable() && resolved.isFile()) || IsProgramByContent(target)))
        return Target::RefusedFile;
    if (resolved.fileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return Target::PdfFile;
    return Target::File;
}

// The result tells what the link is, not what was opened: it is the same when the user declines
// the prompt, and Destination is returned even without a view to move.
CLinkActivation::Target CLinkActivation::Follow(IHost* host, IPage* page, IPD_Annot* link)
{
    if (!link)
        return Target::None;
    PD_Destination destination;
    if (link->GetGoToDestination(&destination)) {
        if (IPageView* view = page ? page->GetView() : nullptr)
            view->GoToPosition(destination.pageIndex, destination.kind, destination.values[0], destination.values[1],
                               destination.values[2], destination.values[3]);
        return Target::Destination;
    }
    QWidget* window = ViewWindow(page);
    const QString uri = QString::fromUtf8(link->GetURI());
    if (uri.isEmpty()) {
        const QString path = QString::fromUtf8(link->GetLaunchPath());
        QString file;
        const Target target = ClassifyLaunchPath(path, &file);
        switch (target) {
        case Target::None: return target;
        case Target::RelativePath: Refuse(window, LangText(62134).arg(path)); return target;
        case Target::RefusedFile: Refuse(window, LangText(62135).arg(path)); return target;
        default: break;
        }
        COrvEdt_TrustLanchFileDlg prompt;
        prompt.m_path = path;
        if (prompt.DoModal() != LinkPrompt::kOk)
            return target;
        // Without a host a PDF file goes to the desktop like any other file.
        if (target == Target::PdfFile && host)
            host->OpenDocumentFile(file);
        else
            OpenUrl(QUrl::fromLocalFile(file));
        return target;
    }
    QUrl url;
    const Target target = ClassifyUri(uri, &url);
    if (target == Target::RefusedAddress) {
        Refuse(window, LangText(62136).arg(uri));
        return target;
    }
    COrvEdt_TrustWebSiteDlg prompt;
    // The prompt names exactly what will be opened.
    prompt.m_address = url.toString();
    if (prompt.DoModal() == LinkPrompt::kOk)
        OpenUrl(url);
    return target;
}
