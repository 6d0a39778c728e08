#include "annotations/AnnotStrokesUndo.h"

#include "engine/IPD_Annot.h"

#include <algorithm>

CAnnotStrokesUndo::Strokes CAnnotStrokesUndo::StrokesOf(IPD_Annot* annot)
{
    Strokes strokes;
    const int count = annot ? annot->CountStrokes() : 0;
    for (int i = 0; i < count; ++i) {
        std::vector<PointF> points(size_t(std::max(annot->GetStroke(i, nullptr, 0), 0)));
        if (points.empty())
            continue;
        points.resize(size_t(annot->GetStroke(i, points.data(), int(points.size()))));
        strokes.push_back(std::move(points));
    }
    return strokes;
}

void CAnnotStrokesUndo::Apply(const Strokes& strokes)
{
    WithAnnot(
        [&](IPD_Annot* annot) {
            if (strokes.empty()) {
                // The eraser took every stroke: the ink list cannot be set empty, so every stroke
                // is erased again (the rectangle holds them all, widths included).
                FloatRect all = annot->GetRect();
                all = FloatRect{all.left - 1, all.bottom - 1, all.right + 1, all.top + 1};
                return annot->EraseRect(all) == 0;
            }
            // The first stroke replaces the ink list; the others are added after it.
            for (size_t i = 0; i < strokes.size(); ++i) {
                const auto& points = strokes[i];
                if (i == 0)
                    annot->SetPoints(points.data(), int(points.size()), 0);
                else
                    annot->AddStroke(points.data(), int(points.size()));
            }
            return true;
        },
        true);
}
