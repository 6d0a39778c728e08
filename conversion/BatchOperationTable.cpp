#include "conversion/BatchOperationTable.h"

#include <QStringList>
#include <array>

namespace BatchOperationTable {

namespace {

constexpr std::array<BatchOperationRow, 33> kRows{{
    {"pdf-to-word", 0, 34366, ".docx"},
    {"pdf-to-ppt", 1, 34368, ".pptx"},
    {"pdf-to-excel", 2, 34367, ".xlsx"},
    {"pdf-to-text", 3, 34370, ".txt"},
    {"pdf-to-png", 4, 34371, ".png"},
    {"pdf-to-jpg", 5, 34372, ".jpg"},
    {"word-to-pdf", 6, 0, ""},
    {"ppt-to-pdf", 7, 0, ""},
    {"excel-to-pdf", 8, 0, ""},
    {"images-to-pdf", 9, 0, ""},
    {"text-to-pdf", 10, 0, ""},
    {"pdf-to-ocr", 11, 34392, "_OCR.pdf"},
    {"pdf-to-ocr", 12, 34391, "_OCR.pdf"},
    {"add-bg", 13, 34382, ""},
    {"update-bg", 14, 34383, ""},
    {"remove-bg", 15, 34384, ""},
    {"add-wm", 16, 34379, ""},
    {"update-wm", 17, 34380, ""},
    {"remove-wm", 18, 34381, ""},
    {"add-hf", 19, 34385, ""},
    {"update-hf", 20, 34386, ""},
    {"remove-hf", 21, 34387, ""},
    {"add-bates", 22, 34388, ""},
    {"update-bates", 23, 34389, ""},
    {"remove-bates", 24, 34390, ""},
    {"combin", 25, 34375, ""},
    {"split", 26, 34376, ""},
    {"split", 26, 34377, ""},
    {"split", 26, 34378, ""},
    {"compress", 27, 34393, ""},
    {"compress", 27, 34394, ""},
    {"compress", 27, 34395, ""},
    {"compress", 27, 34396, ""},
}};

constexpr int kTableCreateMode = 2;

}  // namespace

int RowCount()
{
    return int(kRows.size());
}

const BatchOperationRow& Row(int index)
{
    return kRows.at(size_t(index));
}

int RowByKey(const QString& key)
{
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < RowCount(); ++i)
        if (key == QLatin1String(kRows[size_t(i)].key))
            return i;
    return -1;
}

int RowByCode(int code)
{
    for (int i = 0; i < RowCount(); ++i)
        if (kRows[size_t(i)].code == code)
            return i;
    return -1;
}

Worker WorkerFor(const QString& key, int mode)
{
    const int row = RowByKey(key);
    const int code = row < 0 ? -1 : kRows[size_t(row)].code;
    if ((code >= 0 && code <= 5) || code == 11 || code == 12)
        return kConvertWorker;
    if ((code >= 6 && code <= 10) || mode == kTableCreateMode)
        return kCreateWorker;
    if (code >= 13 && code <= 24)
        return kPageDesignWorker;
    if (code == 25)
        return kCombineWorker;
    if (code == 26)
        return kSplitWorker;
    if (code == 27)
        return kCompressWorker;
    return kNoWorker;
}

QString ExtensionToConvertKey(const QString& extension)
{
    struct Mapping {
        QStringList extensions;
        const char* key;
    };
    // The file chooser of the create mode offers "tif" and "jpe" too: they are images like the rest.
    static const Mapping kMappings[] = {
        {{"doc", "docx"}, "word-to-pdf"},
        {{"xls", "xlsx"}, "excel-to-pdf"},
        {{"ppt", "pptx"}, "ppt-to-pdf"},
        {{"txt"}, "text-to-pdf"},
        {{"jpg", "jpeg", "jpe", "png", "bmp", "dib", "gif", "tif", "tiff"}, "images-to-pdf"},
    };
    for (const Mapping& mapping : kMappings)
        if (mapping.extensions.contains(extension, Qt::CaseInsensitive))
            return QLatin1String(mapping.key);
    return QString();
}

}  // namespace BatchOperationTable
