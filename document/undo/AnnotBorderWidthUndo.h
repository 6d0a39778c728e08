#pragma once
// Undo record of a changed border width (kinds 4 to 9 only; other kinds change nothing).
#include "document/undo/AnnotAddUndo.h"

class CAnnotBorderWidthUndo : public CAnnotAddUndo {
public:
    using CAnnotAddUndo::CAnnotAddUndo;
    void Undo() override { Apply(m_oldWidth); }
    void Redo() override { Apply(m_newWidth); }
    void SetWidths(int annotType, int oldWidth, int newWidth)
    {
        m_annotType = annotType;
        m_oldWidth = oldWidth;
        m_newWidth = newWidth;
    }

private:
    void Apply(int width);

    int m_annotType = 0;
    int m_oldWidth = 0;
    int m_newWidth = 0;
};
