/*
 * Undo and Redo share Apply and differ only in the stored opacity they pass; SetOpacities must run
 * first, as both values start at 1.
 */
#pragma once
// Undo record of a changed opacity (any kind).
#include "document/undo/AnnotAddUndo.h"

class CAnnotOpacityUndo : public CAnnotAddUndo {
public:
    using CAnnotAddUndo::CAnnotAddUndo;
    void Undo() override { Apply(m_oldOpacity); }
    void Redo() override { Apply(m_newOpacity); }
    void SetOpacities(float oldOpacity, float newOpacity)
    {
        m_oldOpacity = oldOpacity;
        m_newOpacity = newOpacity;
    }

private:
    void Apply(float opacity);

    float m_oldOpacity = 1.0f;
    float m_newOpacity = 1.0f;
};
