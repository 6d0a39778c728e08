#pragma once
// The handler of path objects for the "EditPara" tool (type 2): selection, moves (undoable, one
// step per drag), resizes by the grips (not recorded), nudges and deletion. Its hit test answers
// 0, so the image menu never opens for a path.
#include "editing/PageObjectHandler.h"

class CPathObjectHandler : public CPageObjectHandler {
public:
    explicit CPathObjectHandler(IHost* host) : CPageObjectHandler(host) {}

    int GetType() override { return 2; }
    int CanHandle(IPD_PageObject* object) override;
    int HitTest(IPD_PageObject*, IPage*, const QPoint&) override { return 0; }
    void OnDrag(IPage* page, IPD_PageObject* object, int part, const QPoint& press, const QPoint& previous,
                const QPoint& point, bool firstMove) override;
};
