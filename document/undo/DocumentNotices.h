#pragma once
// How the document and its undo records tell the host's document observers (page edits) and
// document listeners (closing, saving). Only the host's notifications role is needed: the
// document layer does not know the host's concrete class, so it walks the host's registries itself.
#include <QList>

#include "contracts/IHost.h"
#include "contracts/PluginInterfaces.h"

namespace DocumentNotices {

// Calls call(listener) for every listener of one of the host's registries; nothing without a
// host. The walk goes over a copy, so that a listener added meanwhile does not disturb it.
template <typename Listener, typename Call>
void Walk(IHostNotifications* host, int (IHostNotifications::*count)(), Listener* (IHostNotifications::*get)(int),
          Call call)
{
    if (!host)
        return;
    QList<Listener*> snapshot;
    for (int i = 0; i < (host->*count)(); ++i)
        snapshot.append((host->*get)(i));
    for (Listener* listener : snapshot)
        if (listener)
            call(listener);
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

}  // namespace DocumentNotices
