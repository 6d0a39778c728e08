/*
 * Splits file names at their last dot and builds the path of a rename from the parts, returning an
 * empty string when the new name fails the component check.
 */
#include "home/lists/FileNameRules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

bool IsValidFileNameComponent(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return !reserved.match(name.trimmed()).hasMatch();
}

QString BaseNameOf(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(u'.');
    // The dot must stand after at least one character: "a.tar.gz" gives "a.tar", while ".profile",
    // with its dot at 0, is returned whole.
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString ExtensionOf(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.mid(dot) : QString();
}

QString RenameTarget(const QString& path, const QString& newBase)
{
    const QFileInfo info(path);
    const QString fileName = newBase + ExtensionOf(info.fileName());
    // The base is checked by itself because an empty one would pass unnoticed: "" plus ".pdf" is a
    // valid component.
    if (!IsValidFileNameComponent(newBase) || !IsValidFileNameComponent(fileName))
        return QString();
    return info.dir().filePath(fileName);
}
