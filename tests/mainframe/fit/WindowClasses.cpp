#include "WindowClasses.h"

#include "ProgramSources.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// The last name of each base in "public A, protected ns::B<C>".
QStringList BaseNames(const QString& list)
{
    QStringList names;
    static const QRegularExpression lastName(QStringLiteral("(\\w+)\\s*(<.*>)?\\s*$"));
    for (const QString& base : list.split(u',')) {
        const QRegularExpressionMatch match = lastName.match(base.trimmed());
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

// Class -> its bases, for every class head "class X [final] : bases {" in the sources.
QHash<QString, QStringList> ClassBases(const QString& root, bool* usesInputDialog)
{
    static const QRegularExpression head(QStringLiteral("\\bclass\\s+(\\w+)(?:\\s+final)?\\s*:\\s*([^{;()]+)\\{"));
    QHash<QString, QStringList> bases;
    for (const ProgramSource& source : ProgramSourcesIn(root)) {
        const QString& text = source.text;
        if (text.contains(QLatin1String("QInputDialog ")) || text.contains(QLatin1String("QInputDialog::get")))
            *usesInputDialog = true;
        for (auto it = head.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            bases[match.captured(1)] += BaseNames(match.captured(2));
        }
    }
    return bases;
}

bool IsWindow(const QString& name, const QHash<QString, QStringList>& bases, int depth = 0)
{
    if (depth > 16)
        return false;
    for (const QString& base : bases.value(name)) {
        if (base == QLatin1String("QDialog") || base == QLatin1String("CNavPane"))
            return true;
        if (base == QLatin1String("QWidget") && name.endsWith(QLatin1String("Pane")))
            return true;
        if (IsWindow(base, bases, depth + 1))
            return true;
    }
    return false;
}

}  // namespace

QSet<QString> WindowClassesInSource(const QString& sourceRoot)
{
    bool usesInputDialog = false;
    const QHash<QString, QStringList> bases = ClassBases(sourceRoot, &usesInputDialog);
    QSet<QString> windows;
    for (auto it = bases.begin(); it != bases.end(); ++it)
        if (IsWindow(it.key(), bases))
            windows << it.key();
    // A base of other windows is shown as one of them.
    QSet<QString> baseOnly;
    for (const QString& window : windows)
        for (const QString& base : bases.value(window))
            if (windows.contains(base))
                baseOnly << base;
    windows -= baseOnly;
    // Qt's input dialog, where the program asks for a line with it, lays out only its label
    // and line: it is checked as the program's own are.
    if (usesInputDialog)
        windows << QStringLiteral("QInputDialog");
    return windows;
}
