#pragma once
// A file opened before the program's windows exist. Start-up opens the file named on its command
// line on a thread of its own while Qt starts and records its first page there
// (PDSDK_RecordPageAhead); the document's normal opening of the same path takes that engine
// document instead of opening the file again, and its first viewer finds the page recorded.
class IPD_Document;
class QString;

class IOpenedAhead {
public:
    // The engine document of the absolute path, opened ahead without a password and with pages,
    // while the file is still the one that was opened (same path, size, modification time and
    // file); the caller owns it. Null otherwise, or once it was taken: the caller opens the file
    // itself, as always. Waits for an opening still under way only briefly.
    virtual IPD_Document* TakeOpenedAhead(const QString& path) = 0;

protected:
    virtual ~IOpenedAhead() = default;
};
