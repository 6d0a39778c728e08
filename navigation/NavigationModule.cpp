/*
 * Registers two pane providers with the host: one makes the navigation panel, the other the page
 * organiser. When a provider is asked for a pane, ContextOf turns the interface pointers into the
 * concrete document, view and host that the panes work with. The host must be set before Init
 * runs, because Init registers through it.
 */
#include "navigation/NavigationModule.h"

#include "contracts/IHost.h"
#include "services/ModuleDirectory.h"
#include "contracts/IPaneProvider.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "uikit/SkinImageCache.h"

namespace {

CNavContext ContextOf(IDocument* document, IPageView* view)
{
    CNavContext context;
    // A null document or one of another class gives null here, and the host is then null too, so
    // the panes have to test both.
    context.document = dynamic_cast<COrvendPDFDoc*>(document);
    context.pageView = CPageViewFacade::ViewOf(view);
    context.host = context.document ? context.document->Host() : nullptr;
    return context;
}

class CNavPanelProvider : public IPaneProvider {
public:
    QString GetPaneName() override { return QStringLiteral("NavPanel"); }
    int GetPlace() override { return kNavigationPanel; }
    QWidget* CreatePane(IDocument* document, IPageView* view, QWidget* parent) override
    {
        return new COrvEdt_NavPanelView(ContextOf(document, view), parent);
    }
};

class CPageOrganizerProvider : public IPaneProvider {
public:
    QString GetPaneName() override { return QStringLiteral("PageOrganizer"); }
    int GetPlace() override { return kPageOrganizer; }
    QWidget* CreatePane(IDocument* document, IPageView* view, QWidget* parent) override
    {
        auto* organizer = new COrvEdt_NavPageThumbnView(ContextOf(document, view), true, parent);
        // The organiser is not made by the navigation panel, which would call OnInitialUpdate
        // itself, so the provider does it.
        organizer->OnInitialUpdate();
        return organizer;
    }
};

}  // namespace

CNavigationModule::CNavigationModule() : CBuiltinModule("Navigation")
{
}

// Defined here, where IPaneProvider is a complete type, as unique_ptr needs that to delete the
// providers.
CNavigationModule::~CNavigationModule() = default;

void CNavigationModule::Init()
{
    // The panel's pictures live in the skin folder; until the main window names it, the
    // program's own data folder is the place.
    if (CSkinImageCache::GetInstance()->GetBaseDir().isEmpty())
        CSkinImageCache::GetInstance()->SetBaseDir(GetModuleDirectory() + QStringLiteral("Skins/"));
    m_panel = std::make_unique<CNavPanelProvider>();
    m_organizer = std::make_unique<CPageOrganizerProvider>();
    // The host gets plain pointers while the module keeps ownership, so the module has to outlive
    // the host's use of the providers.
    Host()->AddPaneProvider(m_panel.get());
    Host()->AddPaneProvider(m_organizer.get());
}

IModule* CreateNavigationModule(IHost* host)
{
    auto* module = new CNavigationModule;
    module->SetHost(host);
    return module;
}
