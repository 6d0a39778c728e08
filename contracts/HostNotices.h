#pragma once
// The one way the host's listeners are told: every listener of a registry, in registry order, over
// a copy of the registry, so that a listener registered or removed meanwhile does not disturb the
// walk. The host's notifier and the code that knows the host only through its roles (documents,
// their undo records, the windows of documents) walk the same way.

#include <QList>

#include "contracts/IHost.h"
#include "contracts/PluginInterfaces.h"

namespace HostNotices {

// Calls call(listener) for every listener of a list, skipping empty entries.
template <typename Listener, typename Call>
void Each(const QList<Listener*>& listeners, Call call)
{
    const QList<Listener*> snapshot = listeners;
    for (Listener* listener : snapshot)
        if (listener)
            call(listener);
}

// Calls call(listener) for every listener of one of the host's registries; nothing without a host.
template <typename Listener, typename Call>
void Walk(IHostNotifications* host, int (IHostNotifications::*count)(), Listener* (IHostNotifications::*get)(int),
          Call call)
{
    if (!host)
        return;
    QList<Listener*> snapshot;
    for (int i = 0; i < (host->*count)(); ++i)
        snapshot.append((host->*get)(i));
    Each(snapshot, call);
}

// The document observers: page edits.
template <typename Call>
void ToObservers(IHostNotifications* host, Call call)
{
    Walk(host, &IHostNotifications::GetDocObserverCount, &IHostNotifications::GetDocObserver, call);
}

// The document listeners: activation, closing, saving.
template <typename Call>
void ToListeners(IHostNotifications* host, Call call)
{
    Walk(host, &IHostNotifications::GetDocumentListenerCount, &IHostNotifications::GetDocumentListener, call);
}

// The page-view listeners: the current page, changed pages.
template <typename Call>
void ToPageViewListeners(IHostNotifications* host, Call call)
{
    Walk(host, &IHostNotifications::GetPageViewListenerCount, &IHostNotifications::GetPageViewListener, call);
}

}  // namespace HostNotices
