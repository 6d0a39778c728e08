#pragma once
// An owner-drawn radio button: a round mark of at most 16 px with the text beside it.
// Clicking checks it and unchecks the other members of its group. The check box and the
// picture-choice button derive from it.
#include <QList>
#include <QPointer>
#include <QPushButton>

#include <QColor>

#include "uikit/DrawingHelpers.h"

class CRadioButton : public QPushButton {
    Q_OBJECT
public:
    explicit CRadioButton(QWidget* parent = nullptr);

    // Stores n; checking (1) unchecks every peer. Only 1 draws as checked.
    void SetCheck(int n);
    int GetCheck() const { return m_checked; }
    void AddGroupPeer(CRadioButton* peer);
    // The colour of the dialog behind the button.
    void SetBkColor(ColorRef colour);
    bool IsHovered() const { return m_hover; }
    bool IsPressed() const { return m_pressed; }

    // The mark square of the item rectangle r and the text rectangle beside it.
    static QRect MarkSquare(const QRect& r);
    static QRect TextRect(const QRect& r);
    // The height the text takes beside the mark in a box of the width, wrapped at its words.
    static int TextHeightFor(const QString& text, const QFont& font, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    virtual void DrawItem(QPainter& painter, const QRect& r);
    // What a left-button release does to the check state before the owner hears of the click.
    virtual void OnReleased();
    virtual void OnPointerLeft();
    void DrawMarkText(QPainter& painter, const QRect& r) const;
    QFont ParentFont() const;
    QColor Background() const { return ColorFromColorRef(m_background); }
    const QList<QPointer<CRadioButton>>& Peers() const { return m_peers; }

    bool m_pressed = false;
    bool m_hover = false;

private:
    QList<QPointer<CRadioButton>> m_peers;
    ColorRef m_background = 0xFFFFFF;
    int m_checked = 0;
};
