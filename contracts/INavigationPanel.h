#pragma once
// What a document tab's reading container asks of the navigation panel that a module contributes
// (IPaneProvider, place kNavigationPanel): expanding and collapsing it, adding a bookmark for a
// place in the document, and the page view's annotation notices for the comment list. The
// container finds it on the contributed pane's widget; a pane without it is only laid out.
#include <QString>

class IPD_Annot;

class INavigationPanel {
public:
    // 1 while the panel shows a pane, 0 while it is collapsed to its button strip.
    virtual int IsExpanded() = 0;
    // Expands (1) or collapses (0) the panel and stores the choice.
    virtual void SetExpanded(int expanded) = 0;
    // The width the panel wants in its present state; the container keeps the page view's share.
    virtual int PreferredWidth() = 0;
    // Adds a top-level bookmark leading to the place (page index, left and top in page space,
    // zoom); the panel expands and shows its bookmarks. 1 when added.
    virtual int AddBookmark(int pageIndex, const QString& title, float left, float top, float zoom) = 0;
    // The page view's notices: an annotation was added to or removed from the page, or the
    // page's annotations changed.
    virtual void OnAnnotAdded(int pageIndex, IPD_Annot* annot) = 0;
    virtual void OnAnnotRemoved(int pageIndex, IPD_Annot* annot) = 0;
    virtual void OnAnnotsChanged(int pageIndex, int value) = 0;

protected:
    ~INavigationPanel() = default;
};
