#pragma once
// A random identifier of this installation for the services that ask the client to name itself:
// made once and kept in the settings ("Online" / "InstallId"). It says nothing of the machine.
#include <QString>

QString InstallIdentifier();
