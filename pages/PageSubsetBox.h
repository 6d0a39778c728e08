#pragma once
// The subset choice of the page dialogs: all pages of the range, odd page numbers only, even
// page numbers only (positions 0, 1, 2).
class QComboBox;
class QWidget;

QComboBox* MakePageSubsetBox(QWidget* parent);
