#include "services/FileTypeRegistration.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>

namespace {
const QString kDefaultSection = QStringLiteral("[Default Applications]");

// Atomic: a reader never sees half a file, and a failed write leaves the old one.
bool WriteTextFile(const QString& path, const QString& text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

QString ReadTextFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString MimeTypeForExtension(const QString& extension)
{
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QString() : type.name();
}

QString DesktopEntry(const QString& exec, const QString& mimeType)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=OrvendPDF\n"
                          "Exec=%1 %f\n"
                          "Icon=orvendpdf\n"
                          "Terminal=false\n"
                          "MimeType=%2;\n"
                          "Categories=Office;Viewer;\n")
        .arg(exec, mimeType);
}

bool IsSectionHeader(const QString& line)
{
    return line.trimmed().startsWith(u'[');
}

bool IsKeyLine(const QString& line, const QString& key)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals > 0 && line.left(equals).trimmed() == key;
}
}  // namespace

QString DesktopFileIdForDocumentType(const QString& documentType)
{
    return documentType.section(u'.', 0, 0).toLower() + QStringLiteral(".desktop");
}

QString QuoteDesktopExecProgram(const QString& programPath)
{
    if (programPath.contains(u'\n') || programPath.contains(u'\r'))
        return QString();
    QString quoted;
    for (const QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // Then the two escapes of the key file itself: "%" of field codes and "\" of string values.
    quoted.replace(u'%', QStringLiteral("%%"));
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

QString SetDefaultApplication(const QString& mimeAppsText, const QString& mimeType, const QString& desktopId)
{
    const QString entry = mimeType + u'=' + desktopId;
    QStringList lines = mimeAppsText.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const qsizetype section = lines.indexOf(kDefaultSection);
    if (section < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << kDefaultSection << entry;
        return lines.join(u'\n') + u'\n';
    }
    qsizetype insertAt = section + 1;
    for (qsizetype i = section + 1; i < lines.size() && !IsSectionHeader(lines[i]); ++i) {
        if (IsKeyLine(lines[i], mimeType)) {
            lines[i] = entry;
            return lines.join(u'\n') + u'\n';
        }
        if (!lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    }
    lines.insert(insertAt, entry);
    return lines.join(u'\n') + u'\n';
}

int RegisterDocumentType(const QString& documentType, const QString& extension, const QString& programPath)
{
    if (documentType.isEmpty() || extension.isEmpty() || !QFileInfo::exists(programPath))
        return 0;
    const QString mimeType = MimeTypeForExtension(extension);
    const QString exec = QuoteDesktopExecProgram(QFileInfo(programPath).absoluteFilePath());
    if (mimeType.isEmpty() || exec.isEmpty())
        return 0;
    const QString desktopId = DesktopFileIdForDocumentType(documentType);
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dataHome.isEmpty() || configHome.isEmpty())
        return 0;
    // The entry first: a default that names a missing entry would leave PDFs with no handler.
    if (!WriteTextFile(dataHome + QStringLiteral("/applications/") + desktopId, DesktopEntry(exec, mimeType)))
        return 0;
    const QString mimeApps = configHome + QStringLiteral("/mimeapps.list");
    return WriteTextFile(mimeApps, SetDefaultApplication(ReadTextFile(mimeApps), mimeType, desktopId)) ? 1 : 0;
}

bool HasRegisterSwitch(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.size() < 2 || (argument[0] != u'-' && argument[0] != u'/'))
            continue;
        const QString name = argument.mid(1);
        if (name.compare(QLatin1String("register"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("regserver"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int RunRegisterSwitches(int argc, const char* const* argv)
{
    if (!HasRegisterSwitch(argc, argv))
        return -1;
    // No application object yet, so not QCoreApplication::applicationFilePath().
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (RegisterDocumentType(QStringLiteral("OrvendPDF.document"), QStringLiteral(".pdf"), program) == 1)
        return 0;
    std::fprintf(stderr, "orvendpdf: could not register as the handler of PDF files\n");
    return 1;
}
