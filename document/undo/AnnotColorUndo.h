#pragma once
// Undo record of a changed border or stroke colour (kinds 4 to 9 only; other kinds change
// nothing, not even the view). The fill-colour record builds on it.
#include "document/undo/AnnotAddUndo.h"

class CAnnotColorUndo : public CAnnotAddUndo {
public:
    using CAnnotAddUndo::CAnnotAddUndo;
    void Undo() override { Apply(m_oldColor); }
    void Redo() override { Apply(m_newColor); }
    void SetColors(int annotType, int oldColor, int newColor)
    {
        m_annotType = annotType;
        m_oldColor = oldColor;
        m_newColor = newColor;
    }

protected:
    virtual void Apply(int color);

    int m_annotType = 0;
    int m_oldColor = 0;
    int m_newColor = 0;
};
