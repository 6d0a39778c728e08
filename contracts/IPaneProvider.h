#pragma once
// A pane that a module contributes to every document tab (the navigation panel, for instance).
// The tab asks each provider registered for a place to make the pane when the tab is made; the
// document layer thereby shows panes of higher subsystems without including them.
#include <QString>

class IDocument;
class IPageView;
class QWidget;

class IPaneProvider {
public:
    enum Place {
        // Left of the page view in the reading container (the pane may implement
        // INavigationPanel).
        kNavigationPanel = 0,
        // The whole tab in page mode: the page organiser. It may implement ICommandHandler for
        // the page commands of page mode, which the container view then offers it first.
        kPageOrganizer = 1,
    };

    virtual QString GetPaneName() = 0;
    virtual int GetPlace() = 0;
    // Makes the pane of one tab as a child of parent, which owns it; null when there is none.
    virtual QWidget* CreatePane(IDocument* document, IPageView* view, QWidget* parent) = 0;
    virtual ~IPaneProvider() = default;
};
