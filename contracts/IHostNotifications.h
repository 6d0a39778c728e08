#pragma once
// The host's role of telling listeners what happens: document observers (page operations, before
// and after), page-view listeners, document listeners (activation, closing, saving) and the
// listeners waiting for a signature file to place. Every notification goes to every registered
// listener in registry order, over a copy of the registry, so that a listener registered
// meanwhile does not disturb the walk.

#include <QList>
#include <QString>

#include "contracts/PluginInterfaces.h"

class IHostNotifications {
public:
    virtual void AddDocObserver(IDocObserver* observer) = 0;
    virtual int GetDocObserverCount() = 0;
    virtual IDocObserver* GetDocObserver(int index) = 0;
    virtual void RemoveDocObserver(IDocObserver* observer) = 0;
    virtual void AddPageViewListener(IPageViewListener* listener) = 0;
    virtual int GetPageViewListenerCount() = 0;
    virtual IPageViewListener* GetPageViewListener(int index) = 0;
    virtual void RemovePageViewListener(IPageViewListener* listener) = 0;
    virtual void AddDocumentListener(IDocumentListener* listener) = 0;
    virtual int GetDocumentListenerCount() = 0;
    virtual IDocumentListener* GetDocumentListener(int index) = 0;
    virtual void RemoveDocumentListener(IDocumentListener* listener) = 0;
    virtual void AddPlaceSignListener(IPlaceSignListener* listener) = 0;
    virtual void PlaceSignatureFile(const QString* path) = 0;

    // To the page-view listeners: the page view announces its current page. (The notices of page
    // edits, saving and activation are walked by HostNotices.h over the registries above.)
    virtual void FireCurrentPageChanged(int pageIndex) = 0;

protected:
    virtual ~IHostNotifications() = default;
};
