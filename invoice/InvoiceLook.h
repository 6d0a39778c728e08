#pragma once
// The invoice assistant in the program's own look, as the kit's controls draw it elsewhere: flat
// buttons with slightly rounded corners in the kit's colour sets (CSkinButton), the primary
// (violet) one for importing, on the assistant's grey ground.
class QWidget;

namespace invoice_look {

// Styles the buttons and labels of bar: the secondary colours, the primary ones for buttons whose
// property "primary" is true; a button whose property "menu" is true keeps room for its arrow.
void StyleBar(QWidget* bar);
// The ground of the assistant's left part and of the empty page.
void StyleGround(QWidget* widget, bool white);

}  // namespace invoice_look
