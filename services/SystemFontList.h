#pragma once
// The font list over the system's installed faces (see IFontList). Filled once when made; fonts
// installed later are not seen. UI thread only.
#include <QLocale>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "services/FontconfigCatalog.h"
#include "services/IFontList.h"

class CSystemFontList : public IFontList {
public:
    // Installed families standing in for a face name that no entry has.
    using SubstituteFn = std::function<QStringList(const QString& faceName)>;

    // Fills the list from faces in the order the system reported them. `ansiCodePage` is the
    // Windows code page of the user's language, which decides whose faces come first.
    CSystemFontList(const std::vector<ReportedFace>& reported, int ansiCodePage, SubstituteFn substitute = {});

    // The list of this machine: fontconfig's faces, the user's language, fontconfig's substitutes.
    static std::unique_ptr<CSystemFontList> CreateFromSystem();

    // The Windows ANSI code page that goes with a language (1252 for most Western ones).
    static int AnsiCodePageOf(const QLocale& locale);
    // The character set whose faces lead the list for a code page (0 for any not listed).
    static int PreferredCharsetForCodePage(int codePage);

    int FindByName(const QString& name) const override;
    int FindByCharset(int charSet) const override;
    int MapFontRequest(const PdfFontNames& font, int charSet, int italic, int bold, int useCharsetDefault,
                       int useFamilyAlias) const override;
    void ResolveFaceName(QString& out, const QString& name) const override;
    IPD_Font* CreateEngineFont(IEngineFontFactory& factory, int index) const override;
    int GetCount() const override;
    const FontDescription* GetEntry(int index) const override;
    void GetDefaultFontForCharset(QString& out, unsigned charSet) const override;
    void GetDefaultUiFont(QString& out) const override;

    // The whole entry (key and PostScript name too); null outside the list.
    const FontEntry* EntryAt(int index) const;

private:
    void AddStandardFonts();
    void Fill(const std::vector<ReportedFace>& reported);
    int FindByNameExactly(const QString& name) const;
    int StandardStep(const PdfFontNames& font, bool italic, bool bold) const;
    int ListStep(const PdfFontNames& font, bool useFamilyAlias) const;
    QString AliasStep(const PdfFontNames& font) const;

    std::vector<FontEntry> m_entries;
    int m_codePage;
    SubstituteFn m_substitute;
};
