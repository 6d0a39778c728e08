#pragma once
// The line pane of lines, polylines and ink: the stroke colour, the opacity and the line width.
#include "annotations/panes/AnnotPropertyPane.h"

class CAnnotLinePane : public CAnnotPropertyPane {
    Q_OBJECT
public:
    CAnnotLinePane(const CAnnotServices& services, int kind, Mode mode, QWidget* parent);

protected:
    void ReadValues() override;
    void ApplyColour(int row) override;
};
