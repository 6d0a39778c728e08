#pragma once
// The installed fonts as fontconfig knows them, in the shape the font list wants: one reported
// face per family, with the Windows character set its languages suggest.
#include <QString>
#include <QStringList>
#include <vector>

#include "services/IFontList.h"

struct ReportedFace {
    FontDescription description;
    QString postScriptName;
    int width = 100;  // fontconfig width; the normal width stands for its family
};

class CFontconfigCatalog {
public:
    // Every family once, its regular face standing for it, in fontconfig's order.
    static std::vector<ReportedFace> EnumerateFaces();

    // Installed families that stand in for a face name the system does not have: first the
    // families fontconfig's rules bind to that name (Arial gives Liberation Sans), then for
    // well-known Windows faces the best installed face of their script and style (SimSun gives a
    // Simplified Chinese serif face). Empty for a name nothing is known of.
    static QStringList SubstituteFamilies(const QString& faceName);

    // The Windows character set for a face that covers these fontconfig languages.
    static int CharsetForLanguages(const QStringList& languages);
};
