#pragma once
// The fixed name tables of the font list: the 14 standard PDF fonts, their spelling variants,
// the face aliases of Chinese, Japanese and Korean fonts and the two family aliases.
#include <QString>

namespace FontStandardTables {

constexpr int kStandardFontCount = 14;

// "Courier" … "ZapfDingbats" for positions 0 to 13; null outside.
const char* StandardFontName(int position);
// Position of the first standard font whose variant table row holds either candidate (ignoring
// case), -1 when none.
int FindStandardVariant(const QString& candidate1, const QString& candidate2);
// The installed face name of an alias key (ignoring case), empty when there is none.
QString FaceAlias(const QString& key);
// The replacement of the first family alias that equals the name (ignoring case) or occurs in it.
QString FamilyAlias(const QString& name);

}  // namespace FontStandardTables
