#pragma once
// One row of a command table: the command a button sends, the string ids of its label and
// tooltip, and its icon relative to the skin folder ("Sep" on separator rows, "" for none). The
// builders of the tool panes turn each row into one element, in table order.
#include <QString>

struct CCommandRow {
    unsigned command;
    int label;  // string id; 0 or less: no text
    int tooltip;  // string id; 0: no tooltip
    const char* icon;
};

// The row's texts from the language service (section "OrvendPDF"): the label only for an id
// above 0, the tooltip only for an id other than 0; empty otherwise.
QString CommandRowLabel(const CCommandRow& row);
QString CommandRowTooltip(const CCommandRow& row);
// The icon's full path under the skin folder; "" for a separator or a row without icon (which
// the element takes as "no picture").
QString CommandRowIconPath(const CCommandRow& row);
