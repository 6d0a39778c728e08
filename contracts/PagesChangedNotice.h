#pragma once
// The one way an edit of what pages show reaches the host's page-view listeners (the thumbnail
// strip draws those pages again): page design stamped or removed, page objects placed, moved,
// resized or removed, and the undo and redo of these.
#include <QList>

#include "contracts/IHost.h"
#include "contracts/PluginInterfaces.h"

class IDocument;

// Tells every page-view listener of the host that the pages (indexes) of the document changed.
// Nothing without a host or pages.
inline void NotifyPagesChanged(IHost* host, IDocument* document, const QList<int>& pages)
{
    if (!host || !document || pages.isEmpty())
        return;
    for (int i = 0; i < host->GetPageViewListenerCount(); ++i)
        if (IPageViewListener* listener = host->GetPageViewListener(i))
            listener->OnPagesChanged(document, &pages);
}
