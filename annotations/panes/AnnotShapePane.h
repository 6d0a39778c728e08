#pragma once
// The shape pane of squares, circles and polygons: border colour, fill colour (or none), opacity
// and border width.
#include "annotations/panes/AnnotPropertyPane.h"

class CAnnotShapePane : public CAnnotPropertyPane {
    Q_OBJECT
public:
    CAnnotShapePane(const CAnnotServices& services, int kind, Mode mode, QWidget* parent);

protected:
    void ReadValues() override;
    void ApplyColour(int row) override;
};
