#pragma once
// The first pages of the listed invoice files, rendered once (on the import's worker) and kept
// by path for the preview. An entry goes when the last invoice of its file leaves the list; a
// file imported again replaces its entry, so a changed file shows its new page.
#include <QHash>
#include <QImage>
#include <QString>

class CInvoiceDocCache {
public:
    void Put(const QString& path, const QImage& page);
    // The page of the file; a null image when the cache does not hold it.
    QImage FindPage(const QString& path) const;
    bool Contains(const QString& path) const { return m_pages.contains(path); }
    void Release(const QString& path);
    int GetCount() const { return static_cast<int>(m_pages.size()); }

private:
    QHash<QString, QImage> m_pages;
};
