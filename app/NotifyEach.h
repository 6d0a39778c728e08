#pragma once
// Calls call(listener) for every listener of a host registry, in registry order.

#include <QList>

template <typename Listener, typename Call>
void NotifyEach(const QList<Listener*>& listeners, Call call)
{
    // A copy, so that a listener added meanwhile does not disturb the walk.
    const QList<Listener*> snapshot = listeners;
    for (Listener* listener : snapshot)
        call(listener);
}
