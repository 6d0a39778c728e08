#pragma once
// The categories of the classified page as folder cards; "新建分类文件" makes one.
#include "home/lists/FileListWnd.h"

class QPushButton;

class CCategoryListWnd : public CFileListWnd {
    Q_OBJECT
public:
    CCategoryListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent);
    void BuildItems() override;
    void RunCommand(unsigned command, int index) override;
    // Asks for a name and makes the category; false when the user cancelled.
    bool NewCategory();
    QPushButton* NewButton() const { return m_newButton; }

Q_SIGNALS:
    void OpenCategory(const QString& name);

protected:
    void FillMenu(QMenu& menu, int index) override;
    void ActivateItem(int index) override;

private:
    QPushButton* m_newButton = nullptr;
};
