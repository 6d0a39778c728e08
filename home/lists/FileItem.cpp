#include "home/lists/FileItem.h"

#include "home/CloudFileRecord.h"
#include "services/InterfaceLocale.h"

#include <QDateTime>
#include <QFileInfo>

QString FileSizeText(qint64 bytes)
{
    return CloudSizeText(bytes);
}

void CFileItem::ReadFileFacts()
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (name.isEmpty())
        name = info.fileName().isEmpty() ? path : info.fileName();
    missing = !info.isFile();
    if (missing)
        return;
    sizeText = FileSizeText(info.size());
    dateText = LocaleListDate(info.lastModified().date());
}
