#pragma once
// The page-range box of the tool pane's "页面" sub-pane: an edit for a range such as "1-3,5",
// underlined, hidden together with its sub-pane.
#include <QPointer>

#include "uikit/UiEditElement.h"

class CPageRangeEdit;

class CUiPageRangeElement : public CUiEditElement {
public:
    ~CUiPageRangeElement() override;

    void Init(const QString& text, const QString& tooltip, const QRect& rect, QWidget* parent, QWidget* owner,
              const QString& iconPath, int commandId) override;
    void SetRect(const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void Measure(int* cx, int* cy, int withText) override;
    CUiButton* SetVisible(int shown) override;

    // The box's text without leading and trailing '-', with one ',' appended unless it is empty
    // or ends with one; text is left alone without an edit.
    void GetRangeText(QString* text) const;
    // Shows text without the part from its last ',' on, when that ',' is not its first character.
    void SetRangeText(const QString& text);
    CPageRangeEdit* GetEdit() const;

    static QString NormaliseRange(const QString& text);
    static QString ShownRange(const QString& text);

private:
    QSize MeasureString(const QString& text) const;

    QPointer<CPageRangeEdit> m_edit;
};
