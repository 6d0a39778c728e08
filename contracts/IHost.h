#pragma once
// The switchboard through which modules, tools, handlers, panes and views find each other: the
// sum of the host's roles. The application object implements it; every component receives the
// same pointer and never owns it. A component that needs only one role takes that role's
// interface instead.

#include "contracts/IHostCommands.h"
#include "contracts/IHostDocuments.h"
#include "contracts/IHostHandlers.h"
#include "contracts/IHostInput.h"
#include "contracts/IHostNotifications.h"
#include "contracts/IHostSettings.h"
#include "contracts/IHostTools.h"

// The roles are virtual bases, so that the host's collaborators can each implement one of them.
class IHost : public virtual IHostDocuments,
              public virtual IHostTools,
              public virtual IHostCommands,
              public virtual IHostNotifications,
              public virtual IHostHandlers,
              public virtual IHostInput,
              public virtual IHostSettings {
public:
    // Current tool = none; every kind colour = -1.
    virtual void Initialize() = 0;
    // Releases the modules, deletes the default tool and the "Base" handler, empties the
    // registries of tools, object handlers, annotation operations and listeners.
    virtual void Shutdown() = 0;

protected:
    ~IHost() override = default;
};
