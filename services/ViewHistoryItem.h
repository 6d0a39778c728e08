#pragma once
// One reading-history record: where the user stopped reading a file. Page, position, scale,
// show mode and facing mean what the page view makes of them.
#include <QString>

struct CViewHistoryItem {
    QString filePath;
    int page = -1;
    float posX = 0.0f;
    float posY = 0.0f;
    float scale = 100.0f;
    int showMode = 0;
    int facing = 1;
};
