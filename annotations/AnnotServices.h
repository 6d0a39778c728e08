#pragma once
// What every annotation handler and creation tool is given by the annotation module: the host,
// the per-kind defaults the module owns, and the panes (null until they exist).
class CAnnotSettings;
class IAnnotPaneHooks;
class IHost;

struct CAnnotServices {
    IHost* host = nullptr;
    CAnnotSettings* settings = nullptr;
    IAnnotPaneHooks* panes = nullptr;
};
