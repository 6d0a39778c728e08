#pragma once
// The page the main window shows while no document is open: the category column ("最近文件",
// "星标文件", "云文档", "分类文件") and, right of it, the chosen panel. The recent panel holds the
// open area, the tool tiles under "通用工具" and the recent list; the other panels fill the area.
// The tiles of tools this program does not offer yet are shown disabled.
#include "home/StartPageServices.h"

#include <QWidget>

class CCloudPageWnd;
class CClassicPageWnd;
class CFileListWnd;
class CStarFileListWnd;
class CStartActionArea;
class CStartToolTile;
class CThumbnailCache;
class QStackedWidget;
class QToolButton;

class CStartPageWnd : public QWidget {
    Q_OBJECT
public:
    enum Panel { RecentPanel = 1, StarredPanel = 2, CloudPanel = 3, ClassifiedPanel = 4 };

    explicit CStartPageWnd(const CStartPageServices& services, QWidget* parent = nullptr);
    ~CStartPageWnd() override;

    CStartPageServices& Services() { return m_services; }
    void ShowPanel(int panel);
    int CurrentPanel() const { return m_panel; }
    // The account signed in or out: the cloud panel follows.
    void OnAccountChanged();

    QToolButton* CategoryButton(unsigned command) const;
    CStartActionArea* OpenArea() const { return m_openArea; }
    CStartToolTile* Tile(unsigned command) const;
    CFileListWnd* RecentList() const { return m_recent; }
    CStarFileListWnd* StarredList() const { return m_starred; }
    CCloudPageWnd* CloudPage() const { return m_cloud; }
    CClassicPageWnd* ClassicPage() const { return m_classic; }
    CThumbnailCache* Thumbnails() const { return m_thumbnails; }

private:
    QWidget* MakeCategoryColumn();
    QWidget* MakeRecentPanel();
    void OnTile(unsigned command);

    CStartPageServices m_services;
    CThumbnailCache* m_thumbnails = nullptr;
    QStackedWidget* m_panels = nullptr;
    QList<QToolButton*> m_categoryButtons;
    QList<CStartToolTile*> m_tiles;
    CStartActionArea* m_openArea = nullptr;
    CFileListWnd* m_recent = nullptr;
    CStarFileListWnd* m_starred = nullptr;
    CCloudPageWnd* m_cloud = nullptr;
    CClassicPageWnd* m_classic = nullptr;
    int m_panel = RecentPanel;
};
