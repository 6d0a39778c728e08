#pragma once
// The one message about the settings file that the program owes the user: that it could not be
// read and where it was kept (see CAppSettings::TakeUnreadableFileBackup).
#include <QString>

// Language string (section "OrvendPDF") of that message; "%s" stands for the backup's path.
constexpr unsigned kUnreadableSettingsTextId = 34471;

// The message, the first time it is asked for after the backup was made (in any process);
// "" when there is nothing to tell.
QString TakeUnreadableSettingsNotice();
