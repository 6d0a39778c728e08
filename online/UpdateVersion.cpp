#include "online/UpdateVersion.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace {

// The components as numbers; empty when the text is not digits separated by single dots.
QList<qulonglong> Components(const QString& text) {
    QList<qulonglong> numbers;
    const QStringList parts = text.trimmed().split(u'.');
    for (const QString& part : parts) {
        bool digitsOnly = !part.isEmpty() && part.size() <= 18;
        for (QChar c : part)
            digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
        if (!digitsOnly)
            return {};
        numbers << part.toULongLong();
    }
    return numbers;
}

} // namespace

namespace UpdateVersion {

bool IsNewer(const QString& offered, const QString& installed) {
    const QList<qulonglong> mine = Components(installed);
    const QList<qulonglong> theirs = Components(offered);
    if (mine.isEmpty() || theirs.isEmpty())
        return false;
    const qsizetype count = std::max(mine.size(), theirs.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qulonglong a = i < theirs.size() ? theirs[i] : 0;
        const qulonglong b = i < mine.size() ? mine[i] : 0;
        if (a != b)
            return a > b;
    }
    return false;
}

} // namespace UpdateVersion
