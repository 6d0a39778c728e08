#pragma once
// What the page-operation undo records share: the host that tells the document observers, the
// handle of a page by index, and a page organiser released at the end of its scope.
#include <QList>
#include <memory>

#include "contracts/IDocument.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageOrganizer.h"

class IHost;
class IPD_PageSnapshot;

namespace PageUndo {

using OrganizerPtr = EngineRef<IPD_PageOrganizer>;

// The host that tells the document's observers, or null for a document without one.
IHost* Host(IDocument* document);
// The organiser of the document's engine document, or null.
OrganizerPtr Organizer(IDocument* document);
// The handle of page index, or 0 when the engine gives no such page.
int PageHandle(IDocument* document, int index);
// Snapshots of the pages first … first + count − 1 (null entries for pages not given).
QList<IPD_PageSnapshot*> SnapshotPages(IDocument* document, const QList<int>& pages);
void DestroySnapshots(QList<IPD_PageSnapshot*>& snapshots);
// Writes snapshot k into page pages[k] where both exist; returns the pages written.
QList<int> RestorePages(IDocument* document, const QList<int>& pages, const QList<IPD_PageSnapshot*>& snapshots);
QList<int> Range(int first, int count);

}  // namespace PageUndo
