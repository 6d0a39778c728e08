#pragma once
// CAdvancedSearchDlg: the modeless advanced search: a text searched in the current document, in
// every open document or in every PDF of a folder, the hits listed per document in a tree. A
// click on a hit opens its document (or shows it when it is open) and scrolls to the hit. The run
// is CAdvancedSearchRun; the list of open documents is taken here, on the UI thread, before it
// starts.
#include <QDialog>

#include <memory>

#include "navigation/AdvancedSearchRun.h"
#include "navigation/NavContext.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CAdvancedSearchDlg : public QDialog {
    Q_OBJECT
public:
    enum Scope { kCurrentDocument = 0, kOpenDocuments = 1, kFolder = 2 };

    CAdvancedSearchDlg(const CNavContext& context, QWidget* parent);
    ~CAdvancedSearchDlg() override;

    void SetScope(int scope);
    QLineEdit* SearchText() const { return m_text; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QTreeWidget* ResultTree() const { return m_tree; }
    QLabel* CountLabel() const { return m_count; }
    // Starts a run with the page's settings; false (nothing starts) for an empty text.
    bool StartSearch();
    void StopSearch();
    bool IsRunning() const { return m_running; }
    // Opens the hit's document and scrolls to the hit (a document item: its first hit).
    void GoToHit(QTreeWidgetItem* item);

private:
    void ShowOptions();
    void AddDocument(const QString& path, const QList<AdvancedSearchHit>& hits);
    void Finished();

    CNavContext m_context;
    QStackedWidget* m_pages;
    QButtonGroup* m_scope;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QLineEdit* m_text;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWords;
    QPushButton* m_searchButton;
    QLabel* m_location;
    QLabel* m_count;
    QPushButton* m_stopButton;
    QTreeWidget* m_tree;
    std::unique_ptr<CAdvancedSearchRun> m_run;
    bool m_running = false;
};
