#include "common/SplitTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

#include <string>
#include <vector>

#include "common/PdfBuilder.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"

namespace splittest {

namespace {

std::string PdfText(const QString& text)
{
    // UTF-16BE with the byte-order mark, as a hex string.
    std::string hex = "<FEFF";
    for (QChar c : text) {
        char buffer[5];
        std::snprintf(buffer, sizeof buffer, "%04X", c.unicode());
        hex += buffer;
    }
    return hex + ">";
}

}  // namespace

bool WriteBook(const QString& path, int pages, const QList<Bookmark>& bookmarks, int bulkBytes, bool withOutline)
{
    // Objects: 1 catalogue, 2 pages, 3 outline root, then per page: page, content, image.
    std::vector<std::string> objects(3);
    const int firstPage = 4;
    const int perPage = 3;
    const int firstBookmark = firstPage + perPage * pages;
    std::string kids;
    QRandomGenerator random(7);
    for (int i = 0; i < pages; ++i) {
        const int pageObj = firstPage + perPage * i;
        kids += std::to_string(pageObj) + " 0 R ";
        const std::string width = std::to_string(100 + i);
        const std::string content = bulkBytes > 0 ? "q 10 0 0 10 0 0 cm /Im0 Do Q" : "";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width +
                          " 792] /Resources << /XObject << /Im0 " + std::to_string(pageObj + 2) +
                          " 0 R >> >> /Contents " + std::to_string(pageObj + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        std::string bulk(size_t(std::max(3, bulkBytes)), '\0');
        for (char& byte : bulk)
            byte = char(random.bounded(256));
        const int side = 1;
        objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                          std::to_string(side) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                          std::to_string(bulk.size()) + " >>\nstream\n" + bulk + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>";
    const int count = int(bookmarks.size());
    for (int b = 0; b < count; ++b) {
        std::string entry = "<< /Title " + PdfText(bookmarks[b].title) + " /Parent 3 0 R /Dest [" +
            std::to_string(firstPage + perPage * bookmarks[b].page) + " 0 R /XYZ null null null]";
        if (b > 0)
            entry += " /Prev " + std::to_string(firstBookmark + b - 1) + " 0 R";
        if (b + 1 < count)
            entry += " /Next " + std::to_string(firstBookmark + b + 1) + " 0 R";
        objects.push_back(entry + " >>");
    }
    objects[2] = count > 0 ? "<< /Type /Outlines /First " + std::to_string(firstBookmark) + " 0 R /Last " +
            std::to_string(firstBookmark + count - 1) + " 0 R /Count " + std::to_string(count) + " >>"
                           : "<< /Type /Outlines /Count 0 >>";
    objects[0] = withOutline ? "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>" : "<< /Type /Catalog /Pages 2 0 R >>";
    return orvend::test::WritePdf(path.toStdString(), objects);
}

QList<int> PageWidths(const QString& path)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(QFile::encodeName(path).constData(), 0) != 0)
        return {-1};
    QList<int> widths;
    for (int i = 0; i < document->CountPages(); ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        widths.append(page ? qRound(page->GetWidth()) : -1);
    }
    return widths;
}

QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

}  // namespace splittest
