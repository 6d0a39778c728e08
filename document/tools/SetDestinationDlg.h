#pragma once
// The small modeless prompt that makes the position the page view shows the destination of a
// link annotation or of a bookmark. While it is open the user keeps moving through the document
// (the wheel over the prompt scrolls the page view); "确定" takes the position shown at that
// moment. "取消" on the prompt of a link made a moment ago removes that link.
//
// The prompt keeps the link by its page's and its own engine handles and finds them again when
// it is answered, so that pages rebuilt or deleted meanwhile leave it nothing dangling.
#include <QDialog>
#include <QPointer>

#include <functional>

class COrvEdt_PDFView;
class IPD_Annot;
class IPage;

class CSetDestinationDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetDestinationDlg(COrvEdt_PDFView* pageView);

    // The link whose go-to action gets the destination; existing 0 for a link just made (which
    // "取消" removes again), 1 for a link being edited.
    void SetLink(IPD_Annot* annot, IPage* page, int existing);
    // Where a bookmark's destination goes (page, zoom, left, top); none by default.
    using BookmarkTarget = std::function<void(int page, float zoom, float left, float top)>;
    void SetBookmarkTarget(BookmarkTarget target) { m_bookmark = std::move(target); }
    // Runs after the destination was given to the link (the link tool records the new link then).
    void SetOnLinkConfirmed(std::function<void()> confirmed) { m_linkConfirmed = std::move(confirmed); }

    // Shows the prompt centred over the page view, without waiting.
    void Open();

    // The last position taken: page −1 and zeros until the first "确定".
    int LastPage() const { return m_page; }

public Q_SLOTS:
    void accept() override;
    void reject() override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    // The link's page and the link itself, found again by their handles; null when gone.
    IPage* LinkPage() const;
    IPD_Annot* LinkAnnot(IPage* page) const;

    QPointer<COrvEdt_PDFView> m_pageView;
    int m_pageHandle = 0;
    int m_annotHandle = 0;
    int m_existing = 0;
    BookmarkTarget m_bookmark;
    std::function<void()> m_linkConfirmed;
    int m_page = -1;
    float m_zoom = 0;
    float m_left = 0;
    float m_top = 0;
};
