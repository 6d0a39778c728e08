#pragma once
// Undo record of a resized or reshaped annotation: the old and the new points, in the form
// IPD_Annot::SetPoints takes. The view is refreshed in every case.
#include <vector>

#include "document/undo/AnnotAddUndo.h"
#include "engine/EngineTypes.h"

class CAnnotReshapeUndo : public CAnnotAddUndo {
public:
    using CAnnotAddUndo::CAnnotAddUndo;
    void Undo() override { Apply(m_oldPoints); }
    void Redo() override { Apply(m_newPoints); }
    void SetPoints(std::vector<PointF> oldPoints, std::vector<PointF> newPoints)
    {
        m_oldPoints = std::move(oldPoints);
        m_newPoints = std::move(newPoints);
    }

private:
    void Apply(const std::vector<PointF>& points);

    std::vector<PointF> m_oldPoints;
    std::vector<PointF> m_newPoints;
};
