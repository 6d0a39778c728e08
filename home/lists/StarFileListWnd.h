#pragma once
// The start page's starred files: local files and cloud documents the user starred. Unstarring
// takes an item out at once; a starred cloud document without a local copy is downloaded into
// "OrvendPDF Cloud" under the user's Documents folder before it opens.
#include "home/lists/FileListWnd.h"

class CStarFileListWnd : public CFileListWnd {
    Q_OBJECT
public:
    CStarFileListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent);
    void BuildItems() override;
    void RunCommand(unsigned command, int index) override;

protected:
    void FillMenu(QMenu& menu, int index) override;
    void ActivateItem(int index) override;
    void ToggleStar(int index) override;
};
