#pragma once
// A flat owner-painted box that shows the chosen entry's text with a drop arrow and opens a
// CPopupListDlg of its entries below (or above) itself. Picking an entry shows its text and
// tells the owner through selectionChanged (queued, as a posted message would arrive).
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "uikit/DrawingHelpers.h"

class CPopupListItem;

class CDropDownBox : public QWidget {
    Q_OBJECT
public:
    explicit CDropDownBox(QWidget* parent = nullptr);
    ~CDropDownBox() override;

    // A new entry owned by the box (light grey, darker while hovered).
    CPopupListItem* AddItem(const QString& text);
    void ResetContent();
    // Deletes the entry; nothing when it is not one of this box's.
    void DeleteItem(CPopupListItem* item);
    int GetCount() const { return int(m_items.size()); }
    // Index of the first entry whose text equals text exactly, or −1. The start is ignored.
    int FindItem(int start, const QString& text) const;
    // The entry's text, or an empty string for an index out of range.
    void GetItemText(int index, QString& text) const;
    int GetItemData(const CPopupListItem* item) const;
    CPopupListItem* SetItemData(CPopupListItem* item, int data);
    CPopupListItem* GetItem(int index) const;
    // Selects the entry and shows its text; an index out of range clears the selection and
    // keeps the text.
    void SetCurSel(int index);
    int GetCurSel() const { return m_curSel; }
    CPopupListItem* GetCurSelItem() const;
    // Shows the text in the buddy when there is one, else in the box.
    void SetText(const QString& text);
    QString GetText() const { return m_text; }
    // Selects the entry (when it is this box's) and tells the owner in every case.
    void SelectItemAndNotify(CPopupListItem* item);

    // A buddy shows the text instead of the box, and the box then opens no list.
    void SetBuddy(QWidget* buddy) { m_buddy = buddy; }
    void SetDropUp(bool dropUp) { m_dropUp = dropUp; }
    void SetControlId(int id) { m_controlId = id; }
    bool IsHovered() const { return m_hover; }

    // The area the arrow is centred in, for a client rectangle c.
    static QRect ArrowArea(const QRect& c);
    // Where the entry's text is written: from 4 px in up to the arrow's area, never under the
    // arrow (a longer text is cut there).
    static QRect TextArea(const QRect& c);
    // Where the list opens, in the box's client coordinates.
    static QPoint ListAnchor(const QRect& c, bool dropUp);

Q_SIGNALS:
    // The user picked an entry (the owner reads the new selection).
    void selectionChanged(int controlId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OpenList();
    int IndexOf(const CPopupListItem* item) const;

    int m_curSel = -1;
    QPointer<QWidget> m_buddy;
    bool m_hover = false;
    std::vector<std::unique_ptr<CPopupListItem>> m_items;
    QImage m_arrow;
    QRect m_arrowRect;
    bool m_dropUp = false;
    int m_controlId = 0;
    QString m_text;
};
