#pragma once
// The colour pane of notes and text markups: one row of colours. The colour is the kind's fill
// (its own colour) for notes and markups, the border for line … ink.
#include "annotations/panes/AnnotPropertyPane.h"

class CAnnotColorPane : public CAnnotPropertyPane {
    Q_OBJECT
public:
    CAnnotColorPane(const CAnnotServices& services, int kind, Mode mode, QWidget* parent);

protected:
    void ReadValues() override;
    void ApplyColour(int row) override;
};
