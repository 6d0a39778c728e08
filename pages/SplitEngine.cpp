#include "pages/SplitEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/IPD_Bookmark.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Outline.h"
#include "engine/IPD_PageOrganizer.h"
#include "engine/IPD_Viewer.h"
#include "services/NewFileMode.h"

namespace SplitEngine {

namespace {

// File names hold at most 255 bytes: the source's name is kept short enough for a label and "_n.pdf".
constexpr int kMaxBaseBytes = 120;
constexpr qint64 kBytesPerMegabyte = 1048576;
// A free name is sought among name_1 … name_N; past that the part is reported as not written.
constexpr int kMaxFreeNameTries = 100000;

// The source opened afresh with at least one page, or null with the outcome that says why.
EngineRef<IPD_Document> OpenSource(const QString& path, const QString& password, Outcome* failure)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (document && !password.isEmpty())
        document->SetPassword(password.toUtf8().constData());
    if (!document || document->Load(QFile::encodeName(path).constData(), 0) != 0) {
        *failure = Outcome{kOpenFailed, {}, {}};
        return nullptr;
    }
    if (document->CountPages() <= 0) {
        *failure = Outcome{kNothingToSplit, {}, {}};
        return nullptr;
    }
    return document;
}

// Writes parts into one folder and keeps the names this split has used, so that no part
// replaces another.
class CPartWriter {
public:
    CPartWriter(const QString& folder, bool overwrite) : m_folder(folder), m_overwrite(overwrite) {}

    // Writes the pages into a temporary file of the folder; its path, or empty on failure.
    QString WritePages(IPD_Document* source, const std::vector<int>& pages)
    {
        auto temp = std::make_unique<QTemporaryFile>(QDir(m_folder).filePath(QStringLiteral(".orvsplit-XXXXXX.pdf")));
        if (!temp->open())
            return QString();
        temp->close();
        EngineRef<IPD_Document> target(PDSDK_NewDocument());
        EngineRef<IPD_PageOrganizer> organizer(source->GetPageOrganizer());
        EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
        if (!target || target->CreateNew(1.0f, 1.0f, 0) != 0 || !organizer || !creator || pages.empty() ||
            organizer->ExtractPages(pages.data(), int(pages.size()), target.get()) != 0 ||
            creator->Attach(target.get(), 10) != 0)
            return QString();
        creator->ClearSecurity();
        if (creator->Save(QFile::encodeName(temp->fileName()).constData(), nullptr, nullptr) != 0)
            return QString();
        temp->setAutoRemove(false);
        m_temporary = temp->fileName();
        return m_temporary;
    }

    // A copy of the source file in a temporary file of the folder.
    QString CopySource(const QString& source)
    {
        QTemporaryFile temp(QDir(m_folder).filePath(QStringLiteral(".orvsplit-XXXXXX.pdf")));
        if (!temp.open())
            return QString();
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                return QString();
            if (temp.write(chunk) != chunk.size())
                return QString();
        }
        if (!temp.flush())
            return QString();
        temp.setAutoRemove(false);
        m_temporary = temp.fileName();
        return m_temporary;
    }

    // Moves the temporary file onto the part's name (fileName + ".pdf", or a free variant);
    // records the outcome.
    void Place(const QString& temporary, const QString& fileName, Outcome* outcome)
    {
        const QString target = temporary.isEmpty() ? QString() : FreeTarget(fileName);
        // The part gets the mode of the file it replaces, or a new file's, before that file goes.
        bool placed = !target.isEmpty() && GiveNewFileMode(temporary, target);
        if (placed && m_overwrite && QFileInfo::exists(target) && !m_used.contains(target))
            placed = QFile::remove(target);
        // QFile::rename never replaces an existing file: a file that appeared meanwhile stays.
        placed = placed && QFile::rename(temporary, target);
        if (!temporary.isEmpty() && !placed)
            QFile::remove(temporary);
        m_temporary.clear();
        if (placed) {
            m_used.insert(target);
            outcome->written.append(target);
        } else {
            outcome->failed.append(fileName + QStringLiteral(".pdf"));
        }
    }

    void Discard()
    {
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
        m_temporary.clear();
    }

private:
    QString FreeTarget(const QString& fileName) const
    {
        const QDir dir(m_folder);
        const QString plain = dir.filePath(fileName + QStringLiteral(".pdf"));
        if (!m_used.contains(plain) && (m_overwrite || !QFileInfo::exists(plain)))
            return plain;
        for (int n = 1; n <= kMaxFreeNameTries; ++n) {
            const QString candidate = dir.filePath(QStringLiteral("%1_%2.pdf").arg(fileName).arg(n));
            if (!m_used.contains(candidate) && !QFileInfo::exists(candidate))
                return candidate;
        }
        return QString();
    }

    QString m_folder;
    bool m_overwrite;
    QSet<QString> m_used;
    QString m_temporary;
};

std::vector<int> Pages(int first, int count)
{
    std::vector<int> pages(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        pages[size_t(i)] = first + i;
    return pages;
}

bool Report(const Progress& progress, int position, int total)
{
    return !progress || progress(position, total);
}

Outcome Finish(Outcome outcome, bool cancelled)
{
    if (cancelled)
        outcome.status = kCancelled;
    else if (!outcome.failed.isEmpty())
        outcome.status = kSomeFailed;
    return outcome;
}

Outcome CopyWhole(const QString& path, CPartWriter& writer, const QString& fileName, const Progress& progress)
{
    Outcome outcome;
    Report(progress, 0, 1);
    writer.Place(writer.CopySource(path), fileName, &outcome);
    Report(progress, 1, 1);
    return Finish(outcome, false);
}

// The number of pages from first on whose file first passes the limit (the page that passes it
// stays in the part), or the pages left; 0 when cancelled or nothing could be written. The
// measured file of the part is left in *temporary.
int WritePartUpToSize(IPD_Document* source, int first, qint64 limit, CPartWriter& writer, QString* temporary,
                      const Progress& progress, bool* cancelled)
{
    const int pageCount = source->CountPages();
    std::vector<int> pages;
    for (int i = first; i < pageCount; ++i) {
        writer.Discard();
        pages.push_back(i);
        *temporary = writer.WritePages(source, pages);
        if (!Report(progress, i + 1, pageCount)) {
            *cancelled = true;
            writer.Discard();
            return 0;
        }
        if (temporary->isEmpty())
            continue;
        if (QFileInfo(*temporary).size() > limit || i == pageCount - 1)
            return i - first + 1;
    }
    return 0;
}

}  // namespace

// The longest start of text whose UTF-8 form has at most maxBytes, never splitting a character.
QString LeftUtf8(const QString& text, int maxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(i, length).toUtf8().size());
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += length;
    }
    return text.left(i);
}

QString SafeComponent(const QString& text, const QString& fallback, int maxBytes)
{
    QString name;
    for (QChar c : text) {
        const bool unsafe = c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F ||
            c.category() == QChar::Other_Format;
        name += unsafe ? u'_' : c;
    }
    name = name.trimmed();
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    name = LeftUtf8(name, maxBytes).trimmed();
    return name.isEmpty() ? fallback : name;
}

QString PartFileName(const Naming& naming, int number)
{
    const QString base = SafeComponent(naming.baseName, QStringLiteral("part"), kMaxBaseBytes);
    const QString numberText = number > 0 ? QStringLiteral(" %1").arg(number) : QString();
    // Without a label the number alone tells the parts apart: "report 3".
    if (!naming.useLabel)
        return numberText.isEmpty() ? base : SafeComponent(base + numberText, base);
    const QString tag = (naming.label + numberText).trimmed();
    if (tag.isEmpty())
        return base;
    const QString name = naming.labelBefore ? tag + naming.separator + base : base + naming.separator + tag;
    return SafeComponent(name, base);
}

QString MakePartsFolder(const QString& parent, const QString& baseName)
{
    QDir dir(parent);
    if (!dir.exists())
        return QString();
    const QString base = SafeComponent(baseName, QStringLiteral("parts"));
    for (int n = 0; n <= 1000; ++n) {
        const QString name = n == 0 ? base : base + QString::number(n);
        if (dir.mkdir(name))
            return dir.filePath(name);
    }
    return QString();
}

Outcome ByPageCount(const QString& path, const QString& password, int pagesPerPart, const QString& folder,
                    const Naming& naming, const Progress& progress)
{
    Outcome outcome;
    EngineRef<IPD_Document> source = OpenSource(path, password, &outcome);
    if (!source)
        return outcome;
    const int pageCount = source->CountPages();
    const int step = std::max(1, pagesPerPart);
    CPartWriter writer(folder, naming.overwrite);
    if (step >= pageCount)
        return CopyWhole(path, writer, PartFileName(naming, 0), progress);
    const int parts = (pageCount + step - 1) / step;
    Report(progress, 0, parts);
    for (int part = 0; part < parts; ++part) {
        const int first = part * step;
        const QString temporary = writer.WritePages(source.get(), Pages(first, std::min(step, pageCount - first)));
        writer.Place(temporary, PartFileName(naming, part + 1), &outcome);
        if (!Report(progress, part + 1, parts))
            return Finish(outcome, part + 1 < parts);
    }
    return Finish(outcome, false);
}

Outcome ByFileSize(const QString& path, const QString& password, qint64 maxMegabytes, const QString& folder,
                   const Naming& naming, const Progress& progress)
{
    Outcome outcome;
    EngineRef<IPD_Document> source = OpenSource(path, password, &outcome);
    if (!source)
        return outcome;
    const int pageCount = source->CountPages();
    const qint64 limit = std::max<qint64>(1, maxMegabytes) * kBytesPerMegabyte;
    CPartWriter writer(folder, naming.overwrite);
    Report(progress, 0, pageCount);
    int part = 1;
    for (int start = 0; start < pageCount; ++part) {
        QString temporary;
        bool cancelled = false;
        const int count = WritePartUpToSize(source.get(), start, limit, writer, &temporary, progress, &cancelled);
        if (cancelled)
            return Finish(outcome, true);
        if (count == 0) {
            // Not a page of the rest could be written.
            outcome.failed.append(PartFileName(naming, part) + QStringLiteral(".pdf"));
            break;
        }
        writer.Place(temporary, PartFileName(naming, part), &outcome);
        start += count;
    }
    return Finish(outcome, false);
}

Outcome ByTopBookmarks(const QString& path, const QString& password, const QString& folder, bool overwrite,
                       const Progress& progress)
{
    Outcome outcome;
    EngineRef<IPD_Document> source = OpenSource(path, password, &outcome);
    if (!source)
        return outcome;
    const int pageCount = source->CountPages();
    CPartWriter writer(folder, overwrite);
    Naming naming;
    naming.useLabel = false;
    naming.overwrite = overwrite;
    EngineRef<IPD_Outline> outline(source->GetOutline());
    EngineRef<IPD_Bookmark> bookmark(outline ? outline->GetFirstChild(nullptr) : nullptr);
    const auto writePart = [&](int first, int end, const QString& title) {
        naming.baseName = title;
        writer.Place(writer.WritePages(source.get(), Pages(first, end - first)), PartFileName(naming, 0), &outcome);
    };
    Report(progress, 0, pageCount);
    int start = 0;
    QString title;
    bool opened = false;
    for (; bookmark; bookmark.reset(outline->GetNextSibling(bookmark.get()))) {
        PD_Destination destination;
        if (bookmark->GetDestination(&destination, source.get()) != 0 || destination.pageIndex < 0 ||
            destination.pageIndex >= pageCount)
            continue;  // a bookmark that leads to no page starts no part
        const int page = destination.pageIndex;
        const QString bookmarkTitle = QString::fromUtf8(bookmark->GetTitle());
        if (!opened) {
            if (page > 0)
                writePart(0, page, QStringLiteral("0"));
        } else if (page <= start) {
            // On the page of the open part, or back before it: its pages are in that part.
            continue;
        } else {
            writePart(start, page, title);
        }
        opened = true;
        title = bookmarkTitle;
        start = page;
        if (!Report(progress, start, pageCount))
            return Finish(outcome, true);
    }
    if (!opened) {
        // No top-level bookmark leads to a page: the document is one part under its own name.
        naming.baseName = QFileInfo(path).completeBaseName();
        return CopyWhole(path, writer, PartFileName(naming, 0), progress);
    }
    writePart(start, pageCount, title);
    Report(progress, pageCount, pageCount);
    return Finish(outcome, false);
}

}  // namespace SplitEngine
