#pragma once
// The file source of a watermark or background: an image, or a page of a PDF file (known by its
// extension, ignoring case). A PDF that needs a password is asked for it, up to three times; a
// cancelled or wrong password leaves the element's source as it was. The password stays in the
// element only: presets never hold it.
#include <QString>

class IPD_PageDesign;
class QWidget;

// Asks for a file's open password: true with the password typed, false when cancelled.
using DesignPasswordAsker = bool (*)(QWidget* parent, const QString& fileName, QString* password);

class CDesignSourceFile {
public:
    // The password prompt of PDF sources (null: the program's own; tests give theirs).
    static void SetPasswordAsker(DesignPasswordAsker ask);

    // Makes the file the element's source (page 0 of a PDF); false, with a message, when it
    // cannot be the source.
    bool Choose(QWidget* parent, IPD_PageDesign* design, int kind, const QString& path);
    // Another page (zero-based) of the PDF source.
    void SetPage(IPD_PageDesign* design, int kind, int page) const;
    void Clear();

    const QString& Path() const { return m_path; }
    int PageCount() const { return m_pages; }  // 0 for an image
    bool IsPdf() const { return m_pages > 0; }

private:
    QString m_path;
    QString m_password;
    int m_pages = 0;
};
