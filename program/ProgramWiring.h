#pragma once
// Where the program's parts are put together: the built-in modules in their start-up order, the
// default tool and object handler, what documents receive from the program around them, and the
// factory that gives each new document its tab in the main frame. Only the application object
// calls these; every layer below reaches the others through what is handed in here.
#include <QList>
#include <functional>

#include "contracts/BuiltinModule.h"
#include "document/model/DocumentServices.h"
#include "document/model/OrvEdt_MultiDocTemplate.h"
#include "mainframe/MainFrameServices.h"

class CHost;
class CSingleInstance;
class IDocumentFrameHost;
class QWidget;

class CAccountClient;
class CMainFrame;

namespace ProgramWiring {

// The built-in modules, created in this order at start-up.
QList<ModuleFactory> BuiltinModules();

// The modules of the feature subsystems that contribute to every document tab (panes, command
// handlers) without being built-in modules: created after these, in this order, and released
// before the host shuts down.
QList<ModuleFactory> SubsystemModules();

// Makes the default "Hand" tool and the "Base" object handler, registers both with the host,
// hands their ownership to it and makes "Hand" current.
void CreateDefaultTool(CHost* host);

// Selected text offers translation: the page views show the online translate card for it.
void InstallTranslation();

// Documents get the host, the reading history and view preferences, the password prompt of the
// security subsystem and the recent-file list of the start page; prompts are owned by the window
// that owner() gives at the time they open.
CDocumentServices MakeDocumentServices(CHost* host, CViewHistoryList* history, CViewPreferences* preferences,
                                       std::function<QWidget*()> owner,
                                       std::function<CSingleInstance*()> handOvers = {});

// Each document opened through the template gets its tab in the main frame: a child frame with its
// views. A closed tab closes its document in the template.
COrvEdt_MultiDocTemplate::FrameFactory MakeFrameFactory(IDocumentFrameHost* mainFrame,
                                                        COrvEdt_MultiDocTemplate* docTemplate);

// What the main window uses of the world around it: the host, the file dialog and the web
// browser. The update check and the cloud upload join when their subsystems exist.
CMainFrameServices MakeMainFrameServices(CHost* host);
// Gives the main window the start page's maker, with its services (made when first shown).
void AttachStartPage(CHost* host, CMainFrame* frame, CAccountClient* account);

}  // namespace ProgramWiring
