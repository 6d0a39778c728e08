#pragma once
// The live preview of the page-design dialogs: one page of the document, copied into the design
// object's private preview document, with the element being designed stamped on it. The open
// document never sees the preview's stamps.
#include <QWidget>

#include "engine/EngineRef.h"

class IPD_Page;
class IPD_PageDesign;

class CDesignPreviewWnd : public QWidget {
    Q_OBJECT
public:
    CDesignPreviewWnd(IPD_PageDesign* design, int kind, QWidget* parent = nullptr);
    ~CDesignPreviewWnd() override;

    // Shows the page (zero-based) of the document; call Refresh after it.
    void SetPage(int pageIndex);
    int PageIndex() const { return m_pageIndex; }
    // reapply 0: repaint only; 1: stamp the element's current settings anew (when the page is in
    // its range and the element has content).
    void Refresh(int reapply);
    bool IsPageInRange() const;
    // Whether the preview's page carries the element now.
    bool Stamped() const { return m_stamped; }
    // An update replaces the element on the pages of its range: the preview takes the element
    // already on its page away before stamping, as Apply will.
    void SetReplacesExisting(bool replaces) { m_replacesExisting = replaces; }
    // The page shown, with what is stamped on it (for tests).
    IPD_Page* Page() const { return m_page.get(); }
    // Dotted guides of the header and footer bands (points from the page's edges).
    void SetHeaderGuide(float left, float right, float top);
    void SetFooterGuide(float left, float right, float bottom);
    // Lets go of the preview page (before the dialog leaves editing).
    void ReleasePage();
    // The last picture painted (for tests).
    QImage Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool HasContent() const;
    QImage Render(const QSize& size);

    IPD_PageDesign* m_design;
    int m_kind;
    int m_pageIndex = -1;
    EngineRef<IPD_Page> m_page;
    bool m_stamped = false;
    bool m_replacesExisting = false;
    bool m_headerGuide = false, m_footerGuide = false;
    float m_header[3] = {0, 0, 0}, m_footer[3] = {0, 0, 0};
    QImage m_picture;
};
