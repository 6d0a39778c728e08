#pragma once
// The temporary files of saves (docs/engine.md, "Saving"): a save writes ".<name>.XXXXXX" beside
// its target and holds an advisory lock (flock) on it until it is renamed or removed, so a file of
// that naming that nobody holds is what a save left behind when its process died (kill -9, a
// crash, a power cut).

// Removes the left-behind temporary files of saves of target (after following symbolic links, as
// a save does): regular files of the current user, named ".<name>.XXXXXX" in the target's folder,
// that no process holds. A save in progress in any process keeps its file. Returns how many were
// removed. Every save does this before it writes; the program also does it at start-up for the
// files it knows.
int PDSDK_RemoveStaleSaveFiles(const char* target);
