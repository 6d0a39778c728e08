#include "uikit/StandardButtonTexts.h"

#include <QCoreApplication>

#include <cstring>

#include "services/LangService.h"

namespace {

struct ButtonText {
    const char* english;  // as Qt's platform themes write it, without its mnemonic
    unsigned id;
};

// The standard buttons the program's dialogs show, and a few a platform theme may add.
constexpr ButtonText kButtons[] = {
    {"OK", 34603}, {"Cancel", 34604}, {"Yes", 62118}, {"No", 62119},
    {"Save", 33026}, {"Close", 33084}, {"Don't Save", 34614}, {"Close without Saving", 34614},
};

}  // namespace

void CStandardButtonTexts::Install()
{
    QCoreApplication::installTranslator(this);
}

QString CStandardButtonTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    // Qt's platform themes ask for these under their own context names (QPlatformTheme,
    // QGnomeTheme …); a mnemonic ("&Yes") stays a mnemonic on the translated text.
    if (!context || !sourceText || std::strstr(context, "Theme") == nullptr)
        return {};
    const bool mnemonic = sourceText[0] == '&';
    const char* bare = mnemonic ? sourceText + 1 : sourceText;
    for (const ButtonText& button : kButtons) {
        if (std::strcmp(bare, button.english) != 0)
            continue;
        const QString text = LangText(button.id);
        if (text.isEmpty())
            return {};
        return mnemonic ? QLatin1Char('&') + text : text;
    }
    return {};
}
