#include "navigation/AttachmentOpenPolicy.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace AttachmentOpenPolicy {

namespace {

bool RefusedExtension(const QString& suffix)
{
    static const char* const kRefused[] = {
        "desktop",    "sh",   "bash", "zsh", "csh",     "ksh", "fish", "py",  "pyc",  "pyw",      "pl",  "pm",
        "rb",         "php",  "js",   "mjs", "jar",     "exe", "msi",  "bat", "cmd",  "com",      "scr", "ps1",
        "vbs",        "vbe",  "wsf",  "lnk", "run",     "bin", "out",  "elf", "so",   "appimage", "deb", "rpm",
        "flatpakref", "snap", "apk",  "app", "command", "tcl", "lua",  "awk", "jnlp", "reg",      "hta", "cpl",
    };
    for (const char* refused : kRefused)
        if (suffix.compare(QLatin1String(refused), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool RefusedContent(const QByteArray& head)
{
    // ELF programs, scripts with an interpreter line, Windows programs, desktop entries.
    if (head.startsWith("\x7f"
                        "ELF") ||
        head.startsWith("#!") || head.startsWith("MZ"))
        return true;
    const QByteArray start = head.left(512).trimmed();
    return start.startsWith("[Desktop Entry]");
}

bool RefusedMime(const QString& name, const QByteArray& head)
{
    const QMimeDatabase mimes;
    for (const QMimeType& type : {mimes.mimeTypeForFileNameAndData(name, head), mimes.mimeTypeForData(head)}) {
        for (const char* refused : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                                    "application/x-desktop", "application/x-msdownload", "text/x-python",
                                    "application/x-perl", "text/x-script"}) {
            if (type.inherits(QLatin1String(refused)))
                return true;
        }
    }
    return false;
}

}  // namespace

Kind Classify(const QString& safeName, const QByteArray& head)
{
    const QString suffix = QFileInfo(safeName).suffix();
    if (RefusedExtension(suffix) || RefusedContent(head) || RefusedMime(safeName, head))
        return kRefused;
    return suffix == QLatin1String("pdf") ? kPdf : kOther;
}

}  // namespace AttachmentOpenPolicy
