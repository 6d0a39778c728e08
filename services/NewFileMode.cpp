/*
 * Asks the engine which mode a save at the target gets and sets it on the temporary.
 */
#include "services/NewFileMode.h"

#include <sys/stat.h>

#include <QFile>

#include "engine/PDSDK_FileModes.h"

bool GiveNewFileMode(const QString& temporary, const QString& target)
{
    const mode_t mode = PDSDK_SaveFileMode(QFile::encodeName(target).constData());
    return ::chmod(QFile::encodeName(temporary).constData(), mode) == 0;
}
