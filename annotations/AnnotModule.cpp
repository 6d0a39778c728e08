/*
 * Creates the annotation tools, handlers, settings and panes, owns them, and registers the tools
 * and handlers with the host. Init makes the settings and panes first and bundles them with the
 * host into the services from which nearly everything else is built. The host gets plain pointers
 * while the module keeps the objects, so the host must have let go of them before the module is
 * destroyed.
 */
#include "annotations/AnnotModule.h"

#include "annotations/AnnotSettings.h"
#include "annotations/handlers/AnnotCommentHandler.h"
#include "annotations/handlers/AnnotEllipseHandler.h"
#include "annotations/handlers/AnnotInkHandler.h"
#include "annotations/handlers/AnnotLineHandler.h"
#include "annotations/handlers/AnnotLinkHandler.h"
#include "annotations/handlers/AnnotObjectHandler.h"
#include "annotations/handlers/AnnotPolygonHandler.h"
#include "annotations/handlers/AnnotPolylineHandler.h"
#include "annotations/handlers/AnnotRectHandler.h"
#include "annotations/handlers/AnnotStickNoteHandler.h"
#include "annotations/panes/AnnotPanes.h"
#include "annotations/tools/EllipseTool.h"
#include "annotations/tools/EraserTool.h"
#include "annotations/tools/InkTool.h"
#include "annotations/tools/LineTool.h"
#include "annotations/tools/NoteTool.h"
#include "annotations/tools/PolygonTool.h"
#include "annotations/tools/PolylineTool.h"
#include "annotations/tools/RectLinkTool.h"
#include "annotations/tools/RectangleTool.h"
#include "annotations/tools/TextMarkupTool.h"
#include "contracts/IHost.h"
#include "engine/IPD_Annot.h"

CAnnotModule::CAnnotModule() : CBuiltinModule("module_annotation")
{
}

CAnnotModule::~CAnnotModule()
{
    // The defaults go first, then the tools and handlers in the order they were made; the host
    // has emptied its registries by now, so nothing calls them any more.
    m_settings.reset();
    // Reset one by one because a vector does not promise the order in which it destroys its
    // elements.
    for (auto& tool : m_tools)
        tool.reset();
    m_objectHandler.reset();
    for (auto& handler : m_handlers)
        handler.reset();
    // Last, because the tools and handlers were built with services that point to the panes.
    m_panes.reset();
}

void CAnnotModule::AddTool(std::unique_ptr<ITool> tool)
{
    // The tool knows its host before it is registered. Moving the unique_ptr afterwards does not
    // move the tool itself, so the pointer given to the host stays valid.
    tool->SetHost(Host());
    Host()->AddTool(tool.get());
    m_tools.push_back(std::move(tool));
}

void CAnnotModule::AddHandler(std::unique_ptr<IAnnotHandler> handler)
{
    Host()->AddAnnotHandler(handler.get());
    // Every handler is also the annotation operation of its kind.
    Host()->AddAnnotOperation(dynamic_cast<IAnnotOperation*>(handler.get()));
    m_handlers.push_back(std::move(handler));
}

void CAnnotModule::Init()
{
    IHost* host = Host();
    // The settings pointer doubles as the mark that Init has run: a second call returns here
    // instead of registering everything twice.
    if (!host || m_settings)
        return;
    m_settings = std::make_unique<CAnnotSettings>();
    m_panes = std::make_unique<CAnnotPanes>();
    // Filled only once both objects exist, since it holds their plain pointers; the panes receive
    // it afterwards because they are part of it themselves.
    m_services = CAnnotServices{host, m_settings.get(), m_panes.get()};
    m_panes->SetServices(m_services);
    // Notes being typed into write their text before their document is saved.
    host->AddDocumentListener(m_panes.get());
    const CAnnotServices& s = m_services;

    AddTool(std::make_unique<CInkTool>(s));
    AddHandler(std::make_unique<CAnnotInkHandler>(s));
    // Kept outside the handler list, as it is registered through a different host call and needs
    // only the host.
    m_objectHandler = std::make_unique<CAnnotObjectHandler>(host);
    host->AddObjectHandler(m_objectHandler.get());
    AddTool(std::make_unique<CEraserTool>(s));
    AddTool(std::make_unique<CNoteTool>(s));
    AddHandler(std::make_unique<CAnnotStickNoteHandler>(s));
    AddTool(std::make_unique<CRectLinkTool>(s));
    AddHandler(std::make_unique<CAnnotLinkHandler>(s));
    AddTool(std::make_unique<CLineTool>(s));
    AddHandler(std::make_unique<CAnnotLineHandler>(s));
    AddTool(std::make_unique<CRectangleTool>(s));
    AddHandler(std::make_unique<CAnnotRectHandler>(s));
    AddTool(std::make_unique<CEllipseTool>(s));
    AddHandler(std::make_unique<CAnnotEllipseHandler>(s));
    AddTool(std::make_unique<CPolygonTool>(s));
    AddHandler(std::make_unique<CAnnotPolygonHandler>(s));
    AddTool(std::make_unique<CPolylineTool>(s));
    AddHandler(std::make_unique<CAnnotPolylineHandler>(s));
    const struct {
        const char* tool;
        int kind;
    } markups[] = {{"Highlight", PD_ANNOT_HIGHLIGHT},
                   {"Underline", PD_ANNOT_UNDERLINE},
                   {"Squiggly", PD_ANNOT_SQUIGGLY},
                   {"StrikeOut", PD_ANNOT_STRIKE_OUT},
                   {"Caret", PD_ANNOT_CARET}};
    // One tool class and one handler class serve all the markup kinds, so a new row in the table
    // registers both for its kind.
    for (const auto& markup : markups) {
        AddTool(std::make_unique<CTextMarkupTool>(s, markup.tool, markup.kind));
        AddHandler(std::make_unique<CAnnotCommentHandler>(s, markup.kind));
    }
}

IModule* CreateAnnotModule(IHost* host)
{
    IModule* module = new CAnnotModule;
    // Init does nothing without a host, so the host is set here; calling Init is left to whoever
    // receives the module.
    module->SetHost(host);
    return module;
}
