#include "navigation/SplitDocument.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/IPD_Bookmark.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Outline.h"
#include "engine/IPD_PageOrganizer.h"

namespace SplitDocument {

namespace {

struct Part {
    int first = 0;
    int count = 0;
};

EngineRef<IPD_Document> OpenSource(const QString& path, const QString& password)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return nullptr;
    if (!password.isEmpty())
        document->SetPassword(password.toUtf8().constData());
    if (document->Load(QFile::encodeName(path).constData(), 0) != 0)
        return nullptr;
    return document;
}

QString PartPath(const QString& folder, const QString& name, bool overwrite)
{
    const QString plain = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    if (overwrite || !QFileInfo::exists(plain))
        return plain;
    for (int n = 2;; ++n) {
        const QString candidate = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool WritePart(IPD_Document* source, const Part& part, const QString& path)
{
    EngineRef<IPD_Document> target(PDSDK_NewDocument());
    if (!target || target->CreateNew(612, 792, 0) != 0)
        return false;
    EngineRef<IPD_PageOrganizer> organizer(source->GetPageOrganizer());
    if (!organizer)
        return false;
    std::vector<int> pages(size_t(part.count));
    for (int i = 0; i < part.count; ++i)
        pages[size_t(i)] = part.first + i;
    if (organizer->ExtractPages(pages.data(), part.count, target.get()) != 0)
        return false;
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    if (!creator || creator->Attach(target.get(), 10) != 0)
        return false;
    creator->ClearSecurity();
    return creator->Save(QFile::encodeName(path).constData(), nullptr, nullptr) == 0;
}

Result WriteParts(IPD_Document* source, const std::vector<Part>& parts, const std::vector<QString>& names,
                  const QString& folder, bool overwrite, const Progress& progress)
{
    Result result;
    if (parts.empty()) {
        result.status = kNothingToSplit;
        return result;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const QString path = PartPath(folder, names[i], overwrite);
        if (!WritePart(source, parts[i], path)) {
            result.status = kWriteFailed;
            result.failedPath = path;
            return result;
        }
        result.written.append(path);
        if (progress && !progress(int(i + 1), int(parts.size()))) {
            result.status = kCancelled;
            return result;
        }
    }
    return result;
}

// A part name from a bookmark title: no folder separators or control characters.
QString SafePartName(const QString& title, const QString& fallback)
{
    QString name;
    for (QChar c : title)
        name += (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c == u':') ? u'_' : c;
    name = name.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? fallback : name.left(120);
}

}  // namespace

QString MakeOutputFolder(const QString& parent, const QString& baseName)
{
    QDir dir(parent);
    QString name = baseName;
    for (int n = 1; dir.exists(name) && n <= 1000; ++n)
        name = baseName + QString::number(n);
    if (!dir.mkdir(name))
        return QString();
    return dir.filePath(name);
}

Result ByPageCount(const QString& path, const QString& password, int pagesPerPart, const QString& folder,
                   const QString& baseName, bool overwrite, const Progress& progress)
{
    EngineRef<IPD_Document> source = OpenSource(path, password);
    if (!source)
        return Result{kOpenFailed, {}, {}};
    const int pageCount = source->CountPages();
    const int step = std::max(1, pagesPerPart);
    std::vector<Part> parts;
    std::vector<QString> names;
    for (int first = 0; first < pageCount; first += step) {
        parts.push_back({first, std::min(step, pageCount - first)});
        names.push_back(QStringLiteral("%1_%2").arg(baseName).arg(parts.size()));
    }
    return WriteParts(source.get(), parts, names, folder, overwrite, progress);
}

Result ByTopBookmarks(const QString& path, const QString& password, const QString& folder, const QString& baseName,
                      bool overwrite, const Progress& progress)
{
    EngineRef<IPD_Document> source = OpenSource(path, password);
    if (!source)
        return Result{kOpenFailed, {}, {}};
    const int pageCount = source->CountPages();
    std::vector<std::pair<int, QString>> starts;
    EngineRef<IPD_Outline> outline(source->GetOutline());
    EngineRef<IPD_Bookmark> bookmark(outline ? outline->GetFirstChild(nullptr) : nullptr);
    while (bookmark) {
        PD_Destination destination;
        if (bookmark->GetDestination(&destination, source.get()) == 0 && destination.pageIndex >= 0 &&
            destination.pageIndex < pageCount)
            starts.emplace_back(destination.pageIndex, QString::fromUtf8(bookmark->GetTitle()));
        bookmark.reset(outline->GetNextSibling(bookmark.get()));
    }
    std::stable_sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Part> parts;
    std::vector<QString> names;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int first = starts[i].first;
        const int end = i + 1 < starts.size() ? starts[i + 1].first : pageCount;
        if (end <= first)
            continue;
        parts.push_back({first, end - first});
        names.push_back(SafePartName(starts[i].second, QStringLiteral("%1_%2").arg(baseName).arg(parts.size())));
    }
    return WriteParts(source.get(), parts, names, folder, overwrite, progress);
}

}  // namespace SplitDocument
