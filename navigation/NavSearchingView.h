#pragma once
// COrvEdt_NavSearchingView: the search pane: a search line with match case, whole words and
// include comments over the result list, and the header's modes: normal search, search and
// replace (its panel takes the search line's place above the same result list) and the advanced
// search dialog over open documents or a folder.
#include "contracts/PluginInterfaces.h"
#include "navigation/NavPane.h"

class CAdvancedSearchDlg;
class COrvEdt_FindResultView;
class CSearchReplaceDlg;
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
    CSearchReplaceDlg* ReplacePanel() const { return m_replace; }
    void ShowAdvancedSearch();
    // The two panels above the result list; each keeps its texts and options while hidden.
    void ShowNormalPanel();
    void ShowReplacePanel();
    // The page a replace would start from: the last current page of this pane's own page view.
    int StartPage() const { return m_startPage; }

    // IPageViewListener: a current-page notice carries no document, so it counts only when this
    // pane's own page view has turned to another page: a notice of another document's view (or
    // of this view staying on its page) leaves the start page and the replace cursor alone.
    void OnCurrentPageChanged(int pageIndex) override;
    void OnPagesChanged(IDocument*, const QList<int>*) override {}

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOutPanels();
    void CheckMode(unsigned commandId);

    QWidget* m_panel;
    CSearchReplaceDlg* m_replace = nullptr;
    CNavPaneTitleBar* m_header = nullptr;
    QLineEdit* m_line;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWords;
    QCheckBox* m_comments;
    COrvEdt_FindResultView* m_results;
    CAdvancedSearchDlg* m_advanced = nullptr;
    int m_startPage = 0;
};
