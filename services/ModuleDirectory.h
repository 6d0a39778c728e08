#pragma once
#include <QString>

// The program's data folder (Skins/, lang/), with a trailing '/'.
// Installed: <prefix>/share/orvendpdf/. Run from the build tree: <build>/share/orvendpdf/.
// ORVEND_DATA_DIR in the environment overrides both (tests use it for prepared folders).
QString GetModuleDirectory();

// The data folder GetModuleDirectory() gives for an executable in executableFolder, found before
// the application object exists (start-up's threads that read data files meanwhile).
QString GetModuleDirectoryBeside(const QString& executableFolder);
