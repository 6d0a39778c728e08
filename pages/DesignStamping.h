#pragma once
// The document side of the page-design commands: stamping an element on the pages of its range,
// and removing every element of a kind, page by page under a progress window that can cancel.
#include <QList>

class IDocument;
class IHost;
class IPD_PageDesign;
class QWidget;

namespace design_stamping {

// Stamps the kind on the pages of its range (removing the kind's earlier elements first in
// update mode). Returns the pages changed; the document is marked modified when any was.
QList<int> StampRange(IHost* host, IDocument* document, IPD_PageDesign* design, int kind, bool update,
                      QWidget* owner);
// Removes the kind from every page; the pages changed.
QList<int> RemoveAll(IHost* host, IDocument* document, IPD_PageDesign* design, int kind, QWidget* owner);

}  // namespace design_stamping
