#pragma once
// Undo record of a resized or erased ink annotation: every stroke before and after, put back
// exactly (a resize maps the strokes into the new box; mapping them back would not give the same
// points; an erasure cuts strokes in pieces). An ink erased whole has no strokes after.
#include <vector>

#include "document/undo/AnnotAddUndo.h"
#include "engine/EngineTypes.h"

class IPD_Annot;

class CAnnotStrokesUndo : public CAnnotAddUndo {
public:
    using Strokes = std::vector<std::vector<PointF>>;
    using CAnnotAddUndo::CAnnotAddUndo;

    void Undo() override { Apply(m_oldStrokes); }
    void Redo() override { Apply(m_newStrokes); }
    void SetStrokes(Strokes oldStrokes, Strokes newStrokes)
    {
        m_oldStrokes = std::move(oldStrokes);
        m_newStrokes = std::move(newStrokes);
    }

    // The ink's strokes as they are now.
    static Strokes StrokesOf(IPD_Annot* annot);

private:
    void Apply(const Strokes& strokes);

    Strokes m_oldStrokes;
    Strokes m_newStrokes;
};
