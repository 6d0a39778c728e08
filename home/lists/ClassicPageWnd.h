#pragma once
// The start page's classified files: the categories, and over them the files of the open one.
#include <QStackedWidget>

class CCategoryListWnd;
class CClassicFileListWnd;
class CThumbnailCache;
struct CStartPageServices;

class CClassicPageWnd : public QStackedWidget {
    Q_OBJECT
public:
    CClassicPageWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent);
    void OpenCategory(const QString& name);
    void CloseCategory();
    CCategoryListWnd* Categories() const { return m_categories; }
    CClassicFileListWnd* CategoryFiles() const { return m_files; }

private:
    CCategoryListWnd* m_categories = nullptr;
    CClassicFileListWnd* m_files = nullptr;
};
