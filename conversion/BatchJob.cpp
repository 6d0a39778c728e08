#include "conversion/BatchJob.h"

#include <QFileInfo>

#include "conversion/BatchOperationTable.h"
#include "conversion/BatchTexts.h"

unsigned BatchJob::CheckBeforeStart() const
{
    if (files.isEmpty())
        return kBatchTextNoFiles;
    if (!sameFolder) {
        if (outputFolder.trimmed().isEmpty())
            return kBatchTextNoOutputFolder;
        const QFileInfo folder(outputFolder);
        if (!folder.isDir())
            return kBatchTextOutputFolderMissing;
        if (!folder.isWritable())
            return kBatchTextOutputFolderReadOnly;
    }
    if (BatchOperationTable::WorkerFor(key, mode) == BatchOperationTable::kSplitWorker && splitMode != kByTopBookmarks &&
        SplitNumber() < 1)
        return kBatchTextSplitValueNeeded;
    return 0;
}

int BatchJob::SplitNumber() const
{
    bool ok = false;
    const int value = splitValue.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}
