#pragma once
// The operations the batch dialog can run: the key callers pass (and the web service receives as
// the conversion type), the code that chooses the worker, the caption of the option box and the
// suffix of the results. Rows are found by key or by code; the first match wins.
#include <QString>

struct BatchOperationRow {
    const char* key;
    int code;
    unsigned caption;  // string id, 0 for none
    const char* suffix;  // "" when the worker names its results itself
};

namespace BatchOperationTable {

// Worker codes.
enum Worker { kConvertWorker, kCreateWorker, kPageDesignWorker, kCombineWorker, kSplitWorker, kCompressWorker, kNoWorker };

int RowCount();
const BatchOperationRow& Row(int index);
// Index of the first row whose key equals key (case-sensitive); -1 for none or an empty key.
int RowByKey(const QString& key);
// Index of the first row of code; -1 for none.
int RowByCode(int code);
// The worker that Start runs for a key in a dialog mode.
Worker WorkerFor(const QString& key, int mode);
// The conversion key of a file of the create mode, by its extension (case ignored); empty when
// the web service converts no file of that kind.
QString ExtensionToConvertKey(const QString& extension);

}  // namespace BatchOperationTable
