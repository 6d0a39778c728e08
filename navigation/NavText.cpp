#include "navigation/NavText.h"

#include "services/LangService.h"

QString NavText(unsigned id, const char* builtIn)
{
    const QString text = LoadLangString("OrvendPDF", id);
    return text.isEmpty() ? QString::fromUtf8(builtIn) : text;
}
