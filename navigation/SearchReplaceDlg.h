#pragma once
// CSearchReplaceDlg: the search-and-replace panel of the search pane. It steps from hit to hit
// over the document's pages with Previous and Next, scrolling the page view to each hit, replaces
// the current hit, and replaces every hit of the document under a progress popup.
//
// The step cursor is a page, a text page of that page with its own find state, and the current
// hit. It follows the page view: when the view's current page changes, the next step starts at
// the top of that page; the page change a step's own scrolling causes does not count, so the
// step after it goes on from the hit. Replacing goes through the page's paragraphs
// (CTextReplacer); each replacement, and a whole Replace all, is one undo step, and the document
// is marked modified only when text was replaced. Hits in text the engine cannot edit are left
// as they are, counted apart and named in the status line; after Replace all, every hit left is
// listed under it with its page, its words and why, and a click on one shows it in the page view.
#include <QWidget>

#include <vector>

#include "engine/EngineRef.h"
#include "engine/IPD_TextPage.h"
#include "navigation/HitRectMerge.h"
#include "navigation/NavContext.h"

class CSkinButton;
class IPage;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
struct LeftHit;

class CSearchReplaceDlg : public QWidget {
    Q_OBJECT
public:
    // startPage: where the first step begins (the page view's current page).
    CSearchReplaceDlg(const CNavContext& context, int startPage, QWidget* parent);
    ~CSearchReplaceDlg() override;

    void FindNext();
    void FindPrevious();
    void Replace();
    void ReplaceAll();
    // The next step begins at the top of the page; no hit is current.
    void SetStartPage(int page);
    // The page view's current page changed: the cursor goes there, unless this panel's own step
    // scrolled the view.
    void OnViewPageChanged(int page);

    // The cursor, for the pane and its tests.
    int PageIndex() const { return m_pageIndex; }
    bool HasHit() const { return m_hit.first.Width() > 0 && m_hit.last.Width() > 0; }
    // The current hit's first character on its page; -1 when none.
    int CurrentMatchIndex() const { return HasHit() ? m_matchIndex : -1; }
    int ReplacementCount() const { return m_replaced; }

    QLineEdit* SearchEdit() const { return m_search; }
    QLineEdit* ReplaceEdit() const { return m_replace; }
    QCheckBox* MatchCase() const { return m_matchCase; }
    QCheckBox* WholeWords() const { return m_wholeWords; }
    CSkinButton* PreviousButton() const { return m_previous; }
    CSkinButton* NextButton() const { return m_next; }
    CSkinButton* ReplaceButton() const { return m_replaceOne; }
    CSkinButton* ReplaceAllButton() const { return m_replaceAll; }
    QLabel* Status() const { return m_status; }
    // The hits the last Replace all left, one item each (hidden when none).
    QListWidget* LeftHits() const { return m_leftList; }
    // Stacks each pair of buttons when the width cannot hold them side by side.
    void FitWidth(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void BuildControls();
    void UpdateButtons();
    CSkinButton* NewButton(const QString& text);
    // Reads the edits; a new search text ends the current page's find (the step goes on with
    // the next page).
    void TakeTexts();
    int Flags() const;
    // Opens the page's text for the cursor and starts its find from the top; false when the
    // document has no such page.
    bool OpenPage(int index);
    void ClosePage();
    void ClearHit();
    // Reads the current match's rectangles and scrolls the page view to it.
    void ShowHit();
    // Takes a fresh text page and checks that the current hit is still there as it was shown.
    bool ConfirmHit(IPage* page);
    // After a replacement the page's text is new: the find goes on after the text put in.
    void ContinueAfter(IPage* page, const PointF& lastInserted);
    void RepaintPage(IPage* page, const FloatRect& before, const FloatRect& after);
    void ShowLeftHits(const QList<LeftHit>& left);
    // Scrolls the page view to a listed hit and starts the next step on its page.
    void GoToLeftHit(QListWidgetItem* item);
    void SetHoverFrames(const QPoint& point);
    QRect FrameRect(QLineEdit* edit) const;

    CNavContext m_context;
    QLineEdit* m_search = nullptr;
    QLineEdit* m_replace = nullptr;
    std::vector<QBoxLayout*> m_buttonRows;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWords = nullptr;
    CSkinButton* m_previous = nullptr;
    CSkinButton* m_next = nullptr;
    CSkinButton* m_replaceOne = nullptr;
    CSkinButton* m_replaceAll = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_leftTitle = nullptr;
    QListWidget* m_leftList = nullptr;
    bool m_searchHover = false;
    bool m_replaceHover = false;

    QString m_searchText;
    QString m_replaceText;
    // The step cursor.
    int m_pageIndex = -1;
    int m_findResult = -1;
    EngineRef<IPD_TextPage> m_textPage;
    HitRects m_hit;
    int m_matchIndex = -1;
    PointF m_hitDirection{1, 0};  // the way the hit's line runs on the page
    bool m_scrolling = false;
    int m_replaced = 0;
};
