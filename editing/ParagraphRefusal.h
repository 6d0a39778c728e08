#pragma once
// What the user is told when the engine refuses to edit a paragraph (IPD_Paragraph::GetEditRefusal).
#include <QString>

class QWidget;

// The language file's text id that names the reason (a PD_ParaRefusal); 0 for PD_PARA_EDITABLE
// and for a reason without a text.
unsigned ParagraphRefusalTextId(int refusal);

// "This paragraph cannot be edited: <reason>" in the user's language.
QString ParagraphRefusalMessage(int refusal);

// Tells the user, in a message box on parent, why the paragraph cannot be edited.
void ShowParagraphRefusal(QWidget* parent, int refusal);
