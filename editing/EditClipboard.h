#pragma once
// The edit clipboard of the "EditPara" tool: one image or path object as the engine's XML under
// the program's own clipboard format, and plain text.
//
// An image's picture travels as a file next to the XML. It is written into a folder of this
// process's own, made when the first object is copied (readable and writable by the user alone)
// and removed when the program ends, and the engine reads pictures back only from that folder:
// XML that another program put on the clipboard can name no other file. XML larger than
// kMaxXmlBytes is refused unread, and an object is pasted only after this run copied one.
#include <QByteArray>
#include <QString>
#include <memory>

class IPD_PageObject;
class IPD_XmlElement;
class QTemporaryDir;

class CEditClipboard {
public:
    // The clipboard format of page objects.
    static const char* const kObjectFormat;
    // The largest object XML read back from the clipboard.
    static constexpr qsizetype kMaxXmlBytes = 32 * 1024 * 1024;

    CEditClipboard();
    ~CEditClipboard();

    // Puts the object's description on the clipboard (nothing else). False when the engine
    // describes no such object or no private folder can be made.
    bool PutObject(IPD_PageObject* object);
    // The object description on the clipboard, parsed; null before this run copied an object,
    // when there is none, or when it is larger than kMaxXmlBytes. Released by the caller.
    IPD_XmlElement* ReadObject() const;
    // The folder the pictures of copied objects lie in ("" before the first copy).
    QString ImageFolder() const;

    static void PutText(const QString& text);
    static QString Text();

private:
    bool EnsureFolder();

    std::unique_ptr<QTemporaryDir> m_folder;
    bool m_copied = false;
    int m_pictures = 0;
};
