#pragma once
// The mode (permission bits) a save gives the file it writes at target, after following symbolic
// links: the mode of the file it replaces, or 0666 less the process's umask for a new file. Code
// that writes a file of its own through a temporary name gives the temporary this mode before the
// rename, so that its files and the engine's saves come out alike.
unsigned PDSDK_SaveFileMode(const char* target);
