#pragma once
// The text of a page's selection, collected paragraph by paragraph and split into lines, as the
// translation popup for selected text shows it.
#include <QStringList>

class IPage;

class CSelectTextPopupLines {
public:
    // The selected lines of the page in reading order; empty when the page has no text, no
    // structure or no selection (either end -1, or both ends equal). Every paragraph between
    // the two ends contributes all its characters, one-line paragraphs and last characters
    // included.
    static QStringList Collect(IPage* page);

    // Cuts the text at each line feed; a carriage return before a line feed stays in its line
    // and a line feed at the very end gives an empty last line.
    static QStringList SplitLines(const QString& text);
};
