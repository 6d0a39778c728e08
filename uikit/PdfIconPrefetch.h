#pragma once
// Interface pictures rendered many at once. A window that builds dozens of controls at start-up
// (the tool pane: about seventy pictures, a third of a millisecond each) would otherwise render
// them one after another on the UI thread before its first paint. While a prefetch lives,
// LoadPdfIconPages hands out its results (each once) instead of rendering the same file at the
// same size again; what nobody took goes with the prefetch.
#include <QImage>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

class CPdfIconPrefetch {
public:
    struct Request {
        QString path;
        int width = 0;
        int height = 0;
    };

    // Renders the first four pages of every requested file (as LoadPdfIconPages does; those the
    // picture store holds are read from it on the calling thread, the others rendered on up to
    // four threads) and returns when all are done. Requests of the same file and size are
    // rendered once; an empty path is skipped.
    explicit CPdfIconPrefetch(const std::vector<Request>& requests);
    ~CPdfIconPrefetch();
    CPdfIconPrefetch(const CPdfIconPrefetch&) = delete;
    CPdfIconPrefetch& operator=(const CPdfIconPrefetch&) = delete;

    // The result of a living prefetch for the file at that size, cut to maxPages, taken out of
    // it (a second call renders again); no value when no prefetch holds it. The inner value is
    // LoadPdfIconPages' own: none when the file did not load.
    static std::optional<std::optional<QList<QImage>>> Take(const QString& path, int width, int height, int maxPages);

    // How many prefetched results are still waiting to be taken.
    size_t Waiting() const;
};
