#pragma once
// The page bar's page box: an edit with the current page number, a slash and the page count.
// Every accepted key in the edit goes to the typed page at once (see CPageNumberEdit); the page
// is sent as the private message whose number is the element's command id.
#include <QPointer>

#include "uikit/UiEditElement.h"

class CPageNumberEdit;

class CUiPageBoxElement : public CUiEditElement {
public:
    CUiPageBoxElement();
    ~CUiPageBoxElement() override;

    void Init(const QString& text, const QString& tooltip, const QRect& rect, QWidget* parent, QWidget* owner,
              const QString& iconPath, int commandId) override;
    void SetRect(const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void Measure(int* cx, int* cy, int withText) override;
    CUiButton* SetVisible(int shown) override;
    void LockRedraw() override;
    void UnlockRedraw() override;

    // Stores both numbers; the edit then shows the current one.
    void SetPageNumbers(int current, int count);
    int GetCurrentPage() const { return m_current; }
    int GetPageCount() const { return m_count; }
    // 1 when the edit's width no longer fits the number.
    int NeedsResize(int pageNumber) const;
    // Sends the page (counted from 1) to the command target, or the main window.
    void SendPage(int pageNumber);
    CPageNumberEdit* GetEdit() const;
    // The width and height of a number as the box measures it (0 counts as 99).
    QSize MeasureNumber(int number, bool placeholder) const;
    QSize MeasureString(const QString& text) const;
    // Tells the window that holds the element to lay it out again (wParam = lParam = number).
    void RequestRelayout(int number);

    static constexpr unsigned kRelayoutMessage = 0x813F;

private:
    QFont ElementFont() const;

    QPointer<CPageNumberEdit> m_edit;
    int m_current = 0;
    int m_count = 0;
};
