#pragma once
// The program's combo box for property panes: a flat look (a rounded outline that darkens while
// the pointer is over it, a light grey field, a one-pixel chevron), list rows of 32 pixels drawn
// by the box itself, a drop-down list as wide as its longest item, typed values added to the
// list, and a signal with the control id on every selection change. It can also paint itself
// translucently over a picture of its parent's background.
#include <QComboBox>
#include <QFont>
#include <QPointer>
#include <QVector>

#include "uikit/DrawingHelpers.h"

class QImage;

class CMyComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 32;
    static constexpr int kMarkWidth = 20;
    static constexpr int kButtonWidth = 20;

    explicit CMyComboBox(QWidget* parent = nullptr);
    ~CMyComboBox() override;

    // The id carried by the notifications (the dialog control id of the original design).
    void SetControlId(int id) { m_controlId = id; }
    // Selects an item (−1 for none) and repaints; returns the selected index, or −1.
    int SetCurSel(int index);
    // The picture behind the box and the constant alpha of translucent painting (above 10 turns it on).
    void SetBackground(const QImage* background, int alpha);
    // Text painted in the field of a list-style or disabled box; the current text when empty.
    void SetDisplayText(const QString& text)
    {
        m_displayText = text;
        update();
    }
    // Highlighted rows show a red delete mark, and clicks in the list are swallowed.
    void SetDeleteMark(bool on) { m_deleteMark = on; }
    bool DeleteMark() const { return m_deleteMark; }
    // Text of the current selection, or of the edit part when the box lost the focus.
    QString CurrentText() const { return m_currentText; }

    bool IsHovered() const { return m_hovered; }
    bool IsDroppedDown() const { return m_droppedDown; }
    QRect ButtonRect() const;
    QRect ItemRect() const;

    struct Colours {
        ColorRef outline;
        ColorRef text;
        ColorRef field;
        bool buttonFrame;
    };
    static Colours ChooseColours(bool enabled, bool hovered, bool droppedDown, bool listStyle, bool editFocused,
                                 bool buttonHovered);
    // The single pixels of the chevron inside the drop button.
    static QVector<QPoint> ChevronPixels(const QRect& button);
    // Width of the drop-down list: the widest item (at least 10) plus 25.
    static int DroppedWidth(const QStringList& items, const QFontMetrics& metrics);
    // Whether a list row can be chosen with the mouse: not with the delete mark on, not for
    // rows whose item data is negative.
    bool IsRowClickable(int row) const;

    void showPopup() override;
    void hidePopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Reacts to a selection change as the user makes it (also called for keyboard changes).
    void OnSelectionChange(int index);
    // Reacts to the box losing the focus: a typed value no item begins with joins the list.
    void OnFocusLost();

Q_SIGNALS:
    // Posted after every selection change.
    void selectionChanged(int controlId);
    // Posted each time a highlighted row of the open list is drawn.
    void itemHighlighted(int controlId, int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ComboRowDelegate;
    void PlaceLineEdit();
    void PaintField(QPainter& painter, const Colours& colours) const;
    void PaintChevron(QPainter& painter) const;
    void PostHighlighted(int index);
    void SetMarkRect(const QRect& rect) { m_markRect = rect; }
    bool ListStyle() const { return !isEditable(); }

    int m_controlId = 0;
    QString m_displayText;
    QString m_currentText;
    QFont m_font;
    const QImage* m_background = nullptr;
    int m_alpha = 0;
    bool m_deleteMark = false;
    QRect m_markRect;
    bool m_hovered = false;
    bool m_buttonHovered = false;
    bool m_droppedDown = false;
};
