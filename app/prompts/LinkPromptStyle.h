#pragma once
// What the link settings dialog and the two link trust prompts share: a white face behind every
// control, and the modal answers their callers test.
class QDialog;

namespace LinkPrompt {

// The answers of DoModal.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// Paints the dialog and its labels, buttons and boxes on white.
void ApplyWhiteFace(QDialog* dialog);

}  // namespace LinkPrompt
