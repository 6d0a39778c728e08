#pragma once
// The window of a document tab that holds its page views (the tab's container view). A page view
// finds it among its parents: commands the page view does not handle go to it, and through it the
// page view reaches the main window. It lives with the page view, below the tab it belongs to.
class IDocumentFrameHost;

class IPageViewContainer {
public:
    virtual ~IPageViewContainer() = default;
    // The main window that shows the tab, or null while the tab is in none.
    virtual IDocumentFrameHost* FrameHost() const = 0;
};
