// The translation's prompts.
#include "FitOpeners.h"
#include "online/TransPromptDlg.h"
#include "online/TranslationKeysDlg.h"

FIT_OPENER(TranslationPrompt)
{
    CTransPromptDlg dialog(run.Frame());
    run.CheckShown(&dialog, QStringLiteral("translation tips"));
}

FIT_OPENER(TranslationKeys)
{
    CTranslationKeysDlg dialog(run.Frame());
    run.CheckShown(&dialog, QStringLiteral("translation keys"));
}
