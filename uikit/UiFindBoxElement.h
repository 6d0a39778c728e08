#pragma once
// The search box of the tool pane's find group: an edit whose text is kept in the element (the
// search text), with a clear button (the find group's element 33089) that is shown only while
// the box holds text.
#include <QPointer>

#include "uikit/UiEditElement.h"

class CFindEdit;

class CUiFindBoxElement : public CUiEditElement {
public:
    static constexpr const char* kWidthSample = "Input your text";

    ~CUiFindBoxElement() override;

    void Init(const QString& text, const QString& tooltip, const QRect& rect, QWidget* parent, QWidget* owner,
              const QString& iconPath, int commandId) override;
    void SetRect(const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void Measure(int* cx, int* cy, int withText) override;
    CUiButton* SetVisible(int shown) override;
    void LockRedraw() override;
    void UnlockRedraw() override;

    void GetText(QString* text) const { *text = m_searchText; }
    // Stores the search text; with update it also becomes the edit's text.
    void SetText(const QString& text, bool update);
    void SetClearButton(CUiButton* button);
    CFindEdit* GetEditWindow() const;

private:
    QPointer<CFindEdit> m_edit;
    QString m_searchText;
    CUiButton* m_clearButton = nullptr;
};
