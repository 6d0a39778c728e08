#pragma once
// The names of the engine's annotation kinds (0 to 28, IPD_Annot::GetSubtype): the type names
// that selection items of other panes carry, and the localised kind names that also name the
// settings sections of the per-kind defaults. (The registered operation names are
// AnnotTypeToHandlerName, document/view/AnnotDocItem.h.)
#include <QString>

// The annotation kinds the program knows by number.
constexpr int kLastAnnotKind = 28;

// "Annot_StickNote" … "Annot_TextBox", "Annot_APK" for 29; "" for 0 and every other number.
QString GetAnnotTypeName(int kind);
// The localised name of kinds 0 to 28 (string ids 32949 …, 32978 for 28); "" otherwise.
QString GetAnnotKindName(int kind);
