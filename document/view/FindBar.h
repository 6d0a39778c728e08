#pragma once
// The find bar: a small panel floating at the top right of the page view. The user types a text,
// chooses match case and whole words and steps through the matches with Previous and Next. The
// search runs page by page on the pages' text and does not wrap around: the button of a
// direction that ran out of pages is disabled instead of showing a message. Each match is shown
// by highlighting the first line of its text and scrolling it into view. Meanwhile the matches
// of the whole document are counted on a thread of their own and the bar tells how many there
// are, or that there are none.
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/EngineTypes.h"
#include "engine/IPD_DocumentSearch.h"

class CFlatEdit;
class CImageButton;
class CSkinButton;
class COrvEdt_PDFView;
class IPD_TextPage;
class QLabel;

class CFindBar : public QWidget {
    Q_OBJECT
public:
    // Search flags handed to the text page.
    static constexpr int kMatchCase = 1;
    static constexpr int kWholeWords = 2;
    static constexpr unsigned kBackground = 0xFAF7F5;  // RGB(245, 247, 250) as 0x00BBGGRR

    explicit CFindBar(COrvEdt_PDFView* view, QWidget* parent = nullptr);
    ~CFindBar() override;

    // The page the next step searches; the view sets its current page each time it shows the bar.
    // A step on another page than the last one starts a new search from that page's top.
    void SetPage(int page);
    int GetPage() const { return m_page; }
    int NeedsRestart() const { return m_restart; }

    // The steps of the Next and Previous buttons.
    void OnNext();
    void OnPrevious();

    // The part of a match that the view highlights: the union of its rectangles up to the first
    // one that starts a new line (lower than the box so far, or left of its right edge).
    static FloatRect FirstLineOfMatch(const std::vector<FloatRect>& rects);

    // The painted close button, 32 × 32 pixels, 8 pixels in from the top right corner.
    static QRect CloseButtonRect(const QRect& client);

    CFlatEdit* Edit() const { return m_edit; }
    CImageButton* MatchCaseBox() const { return m_matchCaseBox; }
    CImageButton* WholeWordsBox() const { return m_wholeWordsBox; }
    CSkinButton* PreviousButton() const { return m_previousButton; }
    CSkinButton* NextButton() const { return m_nextButton; }
    // What the bar says of the matches: how many the document holds, or that there are none;
    // empty while they are being counted.
    QString StatusText() const;
    // Esc: hides the bar; the next step starts a new search.
    void Close();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void LayOutControls();
    // Whether the option boxes' texts need a row each (the bar is then one row higher).
    bool OptionsStacked() const;
    // Where the count starts in the title's row, and whether it needs a row of its own under the title.
    int CountLeft() const;
    bool CountBelowTitle() const;
    static int WidestCount(const QFont& font);
    // What the bar says once a count of hits has ended.
    static QString CountText(int hits);
    void ReadControls();
    void OnTextChanged();
    void OnOptionClicked(CImageButton* box, int* field);
    // One step forwards (+1) or backwards (-1) through the matches.
    void Step(int direction);
    // The text page of the page being searched, parsed and loaded as needed; null when there is none.
    IPD_TextPage* CurrentTextPage();
    void ShowMatch(IPD_TextPage* textPage);
    void UpdateHover(const QPoint& point);
    void PaintCloseButton(QPainter& painter);
    // Counts the matches of the text and options being searched, unless they are counted already.
    void StartCount();
    void StopCount();
    void OnCountedPage(int generation, int hits);
    void OnCountEnded(int generation, int status);

    class CountSink;

    COrvEdt_PDFView* m_view;
    int m_restart = 0;
    int m_matchCase = 0;
    int m_wholeWords = 0;
    int m_page = -1;
    QString m_searchText;
    bool m_closeHovered = false;
    bool m_editHovered = false;

    QLabel* m_title = nullptr;
    QWidget* m_separator = nullptr;
    CFlatEdit* m_edit = nullptr;
    CImageButton* m_matchCaseBox = nullptr;
    CImageButton* m_wholeWordsBox = nullptr;
    CSkinButton* m_previousButton = nullptr;
    CSkinButton* m_nextButton = nullptr;
    QLabel* m_status = nullptr;

    // The count: its search and sink, the search it counts (text and flags), and its generation,
    // so that what an older count reports late is dropped.
    std::unique_ptr<CountSink> m_countSink;
    EngineRef<IPD_DocumentSearch> m_count;
    QString m_countedKey;
    int m_countGeneration = 0;
    int m_hits = 0;
};
