#pragma once
// Versions of the program as the update description and the About box write them: numbers
// separated by ".", such as "2.10.0.0042".
#include <QString>

namespace UpdateVersion {

// True only when offered and installed are both readable and offered is the higher number,
// component by component ("2.10" is above "2.9"; missing components count as 0). An empty or
// unreadable offered version is never an update.
bool IsNewer(const QString& offered, const QString& installed);

} // namespace UpdateVersion
