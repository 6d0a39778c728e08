#pragma once
// Undo record of a changed fill colour: the interior of squares, circles and polygons, the colour
// of notes and text markups; other kinds change nothing.
#include "document/undo/AnnotColorUndo.h"

class CAnnotFillColorUndo : public CAnnotColorUndo {
public:
    using CAnnotColorUndo::CAnnotColorUndo;

protected:
    void Apply(int color) override;
};
