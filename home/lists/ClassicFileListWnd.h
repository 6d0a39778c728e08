#pragma once
// The files of one category, laid over the classified page: a back button, "添加文件" and the
// category's name above the files. A file is listed once; a file that is gone is shown marked.
#include "home/lists/FileListWnd.h"

class QPushButton;

class CClassicFileListWnd : public CFileListWnd {
    Q_OBJECT
public:
    CClassicFileListWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent);
    void SetGroup(const QString& group);
    QString Group() const { return m_group; }
    void BuildItems() override;
    void RunCommand(unsigned command, int index) override;
    void AddFiles();
    QPushButton* BackButton() const { return m_back; }
    QPushButton* AddButton() const { return m_add; }

Q_SIGNALS:
    void Back();

protected:
    void FillMenu(QMenu& menu, int index) override;

private:
    QString m_group;
    QPushButton* m_back = nullptr;
    QPushButton* m_add = nullptr;
};
