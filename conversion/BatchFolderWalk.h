#pragma once
// The files of a folder that the batch dialog's add-folder takes: every file below it whose
// extension is one of the mode's, found depth first in name order. Extensions are compared as
// plain text ignoring case (a name's "*" or "?" is never a pattern); folders reached through a
// symbolic link are not entered and no folder is walked twice, so a link back up cannot loop.
#include <QSet>
#include <QString>
#include <QStringList>

namespace BatchFolderWalk {

// The extensions (lower case, without the dot) of a string table's file filter
// ("description|*.pdf;*.png|...||"): the text after "*." (or "*") of every pattern.
QSet<QString> ExtensionsOf(const QString& tableFilter);
// The files under folder with one of extensions (lower case), in walk order.
QStringList FilesUnder(const QString& folder, const QSet<QString>& extensions);

}  // namespace BatchFolderWalk
