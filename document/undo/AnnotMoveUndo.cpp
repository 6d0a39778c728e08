#include "document/undo/AnnotMoveUndo.h"

#include <bit>
#include <cstdint>

#include "engine/IPD_Annot.h"

void CAnnotMoveUndo::MoveBy(float dx, float dy)
{
    // Any bit set counts as an offset, so a negative zero moves (by nothing) too.
    const bool hasOffset = std::bit_cast<std::uint32_t>(m_offsetX) != 0 || std::bit_cast<std::uint32_t>(m_offsetY) != 0;
    WithAnnot(
        [&](IPD_Annot* annot) {
            if (hasOffset)
                annot->MoveBy(dx, dy);
            return true;
        },
        true);
}
