#pragma once
// The real program in a second process: the test program started again with a child entry
// (common/ChildEntry.h) that runs the program as main() does, with a user of its own folders.
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

class QTemporaryDir;

namespace childprogram {

// Prints "<tag>:<line>" and flushes, for the parent to read.
void Say(const char* tag, const char* line);
// In the child entry: makes the application, runs the program as main() does while look is called
// every 20 ms until it answers true, and says "STATUS <n>" when Run returned; returns n.
int RunProgram(int argc, char** argv, const char* tag, const std::function<bool()>& look);
// The environment for the child entry: offscreen, and HOME, the XDG folders and TMPDIR each a
// private folder of home named after the variable. Empty when a folder cannot be made.
QProcessEnvironment PrivateUser(const QTemporaryDir& home, const char* entry);

}  // namespace childprogram
