#pragma once
// Internal to the engine: which file a descriptor reads and how long it is. A second reader of a
// document's file (the viewer's recorder, the far page sizes) reads what the document shows only
// while the document reads that very file at that length: a save writes a new file, or appends
// to this one, and the document reads that from then on.
#include <sys/types.h>

namespace orvend::engine {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;

    bool operator==(const FileIdentity&) const = default;
    // The identity of the file fd reads (the descriptor stays open); false when it cannot be told.
    static bool Of(int fd, FileIdentity* out);
    // Whether fd reads this file at this length; closes fd (a descriptor of −1 does not).
    bool SameAs(int fd) const;
};

}  // namespace orvend::engine
