#pragma once
// The bare host: the sum of its collaborators, one for each role of IHost, with no main frame
// and no document template. The application object derives from it; tests use it on its own.

#include "app/HostCommandRouter.h"
#include "app/HostHandlerRegistry.h"
#include "app/HostInputDispatch.h"
#include "app/HostNotifier.h"
#include "app/HostSettings.h"
#include "app/HostToolRegistry.h"
#include "contracts/IHost.h"
#include "engine/EngineTypes.h"

// Each role's operations come from the collaborator that implements it (the roles are virtual
// bases of IHost, so the collaborator's overrides are the host's).
class CHost : public IHost,
              public CHostToolRegistry,
              public CHostCommandRouter,
              public CHostNotifier,
              public CHostHandlerRegistry,
              public CHostInputDispatch,
              public CHostSettings {
public:
    CHost();
    ~CHost() override;

    void Initialize() override;
    void Shutdown() override;

    IDocument* GetActiveDocument() override { return nullptr; }
    IDocument* OpenEngineDocument(IPD_Document* document, const QString& title) override;
    IDocument* NewDocument(float width, float height, int pageCount, const QString& title) override;
    IDocument* OpenDocumentFile(const QString& path) override;
};
