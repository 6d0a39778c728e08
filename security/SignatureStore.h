#pragma once
// The per-user store of hand-made signatures: the files 1.pdf … 5.pdf in the folder
// OrvendPDF/PlaceSign of the user's data folder, 1.pdf the newest. Only those five names are
// the store's; any other file in the folder (0.pdf, 7.pdf, a.pdf, 10.pdf, sign.pdf) is the
// user's and is never renamed, overwritten or deleted.
//
// A new signature is written under a temporary name in the folder, read back, and only then
// does the store make room for it (5.pdf goes, 1 … 4 move one up) and the new file take the
// name 1.pdf; a signature that cannot be written leaves the store as it was.
#include <QImage>
#include <QList>
#include <QString>

class IPD_Document;
class QTemporaryFile;

class CSignatureStore {
public:
    static constexpr int kSlots = 5;

    // The store folder, made when missing; empty (and *error set) when it cannot be had.
    static QString Folder(QString* error = nullptr);
    // The path of slot n (1 … 5) in folder.
    static QString SlotPath(const QString& folder, int n);
    // The stored signatures, slot 1 first: element n − 1 is the path of n.pdf, or empty when the
    // store has no such file.
    static QList<QString> Slots(const QString& folder);
    // How many of the five slots hold a signature.
    static int Count(const QString& folder);

    // Writes document (one page) into the store as the new 1.pdf. The path of the new file, or
    // empty with *error set (nothing in the store changed, unless a rename failed half-way;
    // then *error says so).
    static QString StoreDocument(IPD_Document* document, QString* error);
    // The picture as a signature: written to a private temporary file (0600, removed after use),
    // turned into a one-page document by the engine and stored as above.
    static QString StorePicture(const QImage& picture, QString* error);
    // Writes the picture as PNG into file, a new temporary file readable by this user alone.
    static bool WritePrivatePicture(const QImage& picture, QTemporaryFile* file);
};
