#include "home/lists/ClassicPageWnd.h"

#include "home/lists/CategoryListWnd.h"
#include "home/lists/ClassicFileListWnd.h"

CClassicPageWnd::CClassicPageWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent)
    : QStackedWidget(parent)
{
    m_categories = new CCategoryListWnd(services, thumbnails, this);
    m_files = new CClassicFileListWnd(services, thumbnails, this);
    addWidget(m_categories);
    addWidget(m_files);
    connect(m_categories, &CCategoryListWnd::OpenCategory, this, &CClassicPageWnd::OpenCategory);
    connect(m_files, &CClassicFileListWnd::Back, this, &CClassicPageWnd::CloseCategory);
}

void CClassicPageWnd::OpenCategory(const QString& name)
{
    m_files->SetGroup(name);
    setCurrentWidget(m_files);
}

void CClassicPageWnd::CloseCategory()
{
    setCurrentWidget(m_categories);
    m_categories->BuildItems();
}
