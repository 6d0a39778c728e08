/*
 * Fixes the name OrvendPDF for the lookup, so callers pass only an id.
 */
#include "navigation/NavText.h"

#include "services/LangService.h"

QString NavText(unsigned id)
{
    return LoadLangString("OrvendPDF", id);
}
