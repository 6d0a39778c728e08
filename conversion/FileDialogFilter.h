#pragma once
// The string table's file filters ("description|patterns|description|patterns||") as the name
// filters of a Qt file dialog ("description (patterns)").
#include <QStringList>

namespace FileDialogFilter {

QStringList ToNameFilters(const QString& tableFilter);

}  // namespace FileDialogFilter
