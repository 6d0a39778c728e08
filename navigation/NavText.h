#pragma once
// The panel's texts: the language service's text of an id, or the built-in text when the
// language files have none for it.
#include <QString>

QString NavText(unsigned id);
