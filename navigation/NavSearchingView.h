#pragma once
// COrvEdt_NavSearchingView: the search pane: a search line with match case, whole words and
// include comments over the result list, and the header's modes: normal search, search and
// replace (not available yet) and the advanced search dialog over open documents or a folder.
#include "contracts/PluginInterfaces.h"
#include "navigation/NavPane.h"

class CAdvancedSearchDlg;
class COrvEdt_FindResultView;
class QCheckBox;
class QLineEdit;

class COrvEdt_NavSearchingView : public CNavPane, public IPageViewListener {
    Q_OBJECT
public:
    COrvEdt_NavSearchingView(const CNavContext& context, QWidget* parent);
    ~COrvEdt_NavSearchingView() override;

    CNavPaneTitleBar* CreateHeader(QWidget* parent) override;

    // Starts the search of the line's text with the check boxes' options; false when refused.
    bool StartSearch();
    COrvEdt_FindResultView* Results() const { return m_results; }
    QLineEdit* SearchLine() const { return m_line; }
    QCheckBox* MatchCase() const { return m_matchCase; }
    QCheckBox* WholeWords() const { return m_wholeWords; }
    QCheckBox* IncludeComments() const { return m_comments; }
    CAdvancedSearchDlg* AdvancedSearch() const { return m_advanced; }
    void ShowAdvancedSearch();
    // The page a replace would start from: the last current page of this pane's own page view.
    int StartPage() const { return m_startPage; }

    // IPageViewListener: a current-page notice carries no document, so it counts only when it
    // is this pane's own page view's current page.
    void OnCurrentPageChanged(int pageIndex) override;
    void OnPagesChanged(IDocument*, const QList<int>*) override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_panel;
    QLineEdit* m_line;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWords;
    QCheckBox* m_comments;
    COrvEdt_FindResultView* m_results;
    CAdvancedSearchDlg* m_advanced = nullptr;
    int m_startPage = 0;
};
