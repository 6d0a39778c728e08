#pragma once
// The text of every page of a PDF file as the engine reads it, white space simplified; empty when
// the file does not open, "" for a page without text.
#include <QString>
#include <QStringList>

namespace orvend::test {

QStringList PageTexts(const QString& path);

}  // namespace orvend::test
