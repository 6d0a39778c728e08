#pragma once
// The names of the engine's annotation kinds (0 to 28, IPD_Annot::GetSubtype): the localised kind
// names that also name the settings sections of the per-kind defaults. (The type names and the
// registered operation names are GetAnnotTypeName and AnnotTypeToHandlerName, with the page items.)
#include <QString>

#include "document/items/AnnotDocItem.h"

// The annotation kinds the program knows by number.
constexpr int kLastAnnotKind = 28;

// The localised name of kinds 0 to 28 (string ids 32949 …, 32978 for 28); "" otherwise.
QString GetAnnotKindName(int kind);
