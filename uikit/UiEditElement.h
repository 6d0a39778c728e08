#pragma once
// The tool button of the tool panes and the page bar: the kit's element with rounded highlight
// backgrounds while hovered or checked, and optionally an owned sub-pane (the row of buttons of
// a category tab). Every other tool-pane element derives from it.
#include <QImage>

#include "uikit/UiButton.h"

class CUiEditGroup;

class CUiEditElement : public CUiButton {
public:
    // Highlight colours as 0x00BBGGRR.
    static constexpr UiColorRef kSelectedTabColor = 0xFFA529;  // RGB(41,165,255)
    static constexpr UiColorRef kHoverColor = 0xE3D5C3;  // RGB(195,213,227)
    static constexpr UiColorRef kCheckedColor = 0xEECAD6;  // RGB(214,202,238)
    static constexpr UiColorRef kDisabledTextColor = 0xACACAC;
    static constexpr float kPanelDivisor = 4.3f;

    CUiEditElement();
    ~CUiEditElement() override;

    CUiElementGroup* GetChildGroup() override;
    CUiEditGroup* GetSubPane() const { return m_subPane; }
    // The element owns the sub-pane from now on (a previous one is deleted).
    void SetSubPane(CUiEditGroup* subPane);

    void Paint(QPainter& painter) override;
    void OnLButtonDown(int flags) override;
    void OnLButtonUp(int flags) override;

    // Hover and checked highlight backgrounds; the tool panes always turn both on.
    void SetEditFlags(int hover, int checked);
    // Drawn at x = 0 and the element's top instead of the highlights while hovered or checked.
    void SetBackgroundPicture(const QImage& picture) { m_background = picture; }

    // The highlight colour an element shows (kNoColor for none).
    static UiColorRef HighlightColor(bool hasSubPane, bool checked, bool hovered, bool hoverFlag, bool checkedFlag);

private:
    CUiEditGroup* m_subPane = nullptr;
    int m_reserved = 0;
    int m_hoverHighlight = 0;
    int m_checkedHighlight = 0;
    int m_uncheckOnRelease = 0;
    QImage m_background;
};
