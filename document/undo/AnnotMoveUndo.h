#pragma once
// Undo record of a moved annotation: moves it back by the offset, and forward again. The view
// is refreshed in every case.
#include "document/undo/AnnotAddUndo.h"

class CAnnotMoveUndo : public CAnnotAddUndo {
public:
    using CAnnotAddUndo::CAnnotAddUndo;
    void Undo() override { MoveBy(-m_offsetX, -m_offsetY); }
    void Redo() override { MoveBy(m_offsetX, m_offsetY); }
    void SetOffset(float x, float y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }

private:
    void MoveBy(float dx, float dy);

    float m_offsetX = 0;
    float m_offsetY = 0;
};
