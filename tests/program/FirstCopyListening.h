#pragma once
// Whether a running copy of the program listens for hand-overs yet: a later start hands its files
// to it only then.
#include <QLocalSocket>

#include "common/WaitFor.h"
#include "services/SingleInstance.h"

// Waits until a copy listens on the default server name.
inline ::testing::AssertionResult WaitUntilListening()
{
    return orvend::test::WaitFor(
        [] {
            QLocalSocket probe;
            probe.connectToServer(CSingleInstance::DefaultServerName());
            if (!probe.waitForConnected(100))
                return false;
            probe.disconnectFromServer();
            return true;
        },
        "the running copy listening");
}
