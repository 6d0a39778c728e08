#pragma once
// The file an open document reads its pages from. The engine reads objects lazily from the file
// it opened, so while the document is open those bytes are part of it: when another program
// rewrites them in place, pages not yet read come from the other file; when another program puts
// a new file under the name (a rename, a save of its own), a save here would replace that version.
// This keeps what the document was opened from (device, inode, size, modification time, a hash of
// the first and last blocks) and an open descriptor of that very file, to tell the two apart.
//
// The descriptor also carries an advisory lock (flock) that says the file is being edited here,
// so that another copy of the program that opens it can be told.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

class CDocumentSourceFile {
public:
    enum class Change {
        None,         // the name holds the file as it was read (or nothing: a save makes it again)
        Replaced,     // the name holds another file; the bytes the document reads are intact
        Overwritten,  // the file the document reads from was changed: its old bytes are gone
    };

    CDocumentSourceFile() = default;
    ~CDocumentSourceFile();
    CDocumentSourceFile(const CDocumentSourceFile&) = delete;
    CDocumentSourceFile& operator=(const CDocumentSourceFile&) = delete;

    // Takes the file now named by path as what the document reads. False when it cannot be
    // opened (the document then checks nothing).
    bool Take(const QString& path);
    void Release();
    // True when another process holds the file for editing (checked by Take).
    bool IsOpenElsewhere() const { return m_openElsewhere; }

    // How the file the document reads and the file named by path differ from what was taken.
    Change Check(const QString& path) const;

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long mtimeSeconds = 0;
        long mtimeNanoseconds = 0;
        QByteArray endsHash;

        bool SameFile(const Identity& other) const { return device == other.device && inode == other.inode; }
        bool SameBytes(const Identity& other) const;
    };
    static bool ReadIdentity(int fd, Identity* out);
    void Unregister();

    int m_fd = -1;
    bool m_locked = false;
    bool m_openElsewhere = false;
    Identity m_identity;
};
