#pragma once
// The batch dialog's file list: one row per file, in the order the files are processed, each
// with a mark of its result. Rows move up and down and are removed with the buttons below the
// list or with Ctrl+Up, Ctrl+Down and Delete.
#include <QListWidget>
#include <QStringList>

class CBatchFileList : public QListWidget {
    Q_OBJECT
public:
    explicit CBatchFileList(QWidget* parent = nullptr);

    // Adds an existing file that is not listed yet; false when it is missing or listed.
    bool AddFile(const QString& path);
    // True when path names a file that is listed already (the same file, whatever the spelling:
    // links resolved, and letter case where the file system ignores it).
    bool Contains(const QString& path) const;
    QStringList Paths() const;
    QString PathAt(int row) const;
    void SetItemStatus(int row, int state);
    // Why the row's file failed; shown with its next failed mark.
    void SetItemReason(int row, const QString& reason);
    int ItemStatus(int row) const;
    void ClearStatus();
    // A file that does not open as a PDF: the row says so until it is removed.
    void MarkDamaged(int row);
    bool IsMarkedDamaged(int row) const;
    void MoveCurrent(int step);
    void RemoveCurrent();
    // Off while a run is under way: the list then stays as the worker took it.
    void SetEditable(bool editable) { m_editable = editable; }

Q_SIGNALS:
    void filesChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static void ShowDamaged(QListWidgetItem* entry);

    bool m_editable = true;
};
