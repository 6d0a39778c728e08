#pragma once
// A selectable card or tab: a rounded coloured face, a 24 x 24 icon, a title and an optional
// second line (password protection pane, security and properties dialogs, update dialog). A
// second line longer than the card is wide wraps; the card's owner makes room for it (and for
// a taller script) with HeightFor.
#include <QFont>
#include <QImage>
#include <QWidget>

#include <optional>

#include "uikit/DrawingHelpers.h"

class CCardStatic : public QWidget {
    Q_OBJECT
public:
    explicit CCardStatic(QWidget* parent = nullptr);

    // Page 0 of the PDF icon at 24 x 24, replacing the previous icon.
    void SetIcon(const QString& path);
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    bool IsHovered() const { return m_hover; }
    // An empty title shows the window text (windowTitle) instead.
    void SetTitle(const QString& title);
    void SetSecondLine(const QString& line);
    void SetTitleFont(const QFont* font);
    void SetGroundColor(ColorRef ground);
    void SetFaceColors(ColorRef hover, ColorRef normal, ColorRef selected);
    const QImage& Icon() const { return m_icon; }
    // What the card paints and in which fonts (the title falls back to the window title).
    QString ShownTitle() const { return m_title.isEmpty() ? windowTitle() : m_title; }
    const QString& SecondLine() const { return m_secondLine; }
    QFont TitleFont() const { return m_titleFont ? *m_titleFont : font(); }
    QFont SecondLineFont() const { return m_secondLineFont ? *m_secondLineFont : font(); }
    // Where the texts start: after the icon when there is one.
    int TextLeft() const { return m_icon.isNull() ? 12 : 12 + m_icon.width() + 2; }

    // The rectangle the title is vertically centred in.
    static QRect TitleRect(const QRect& c, int x, bool hasSecondLine);
    // The rectangle the second line is bottom-aligned in.
    static QRect SecondLineRect(const QRect& c, int x);
    // The height beyond one line that the wrapped second line takes in a card of the width.
    int ExtraHeightFor(int width) const;
    // The height a card of the width needs, at least least: the title, centred above, clear of
    // the (wrapped) second line below, in the script's own line heights.
    int HeightFor(int width, int least) const;
    // Where this card paints its title and its (wrapped) second line.
    QRect TitleRoom() const;
    QRect SecondLineRoom() const;
    // The width the title takes on one line, from the card's left edge to its right margin.
    int TitleWidthNeeded() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_icon;
    ColorRef m_ground = 0xF0F0F0;
    ColorRef m_faceHover = 0xF0F0F0;
    ColorRef m_faceNormal = 0xF0F0F0;
    ColorRef m_faceSelected = 0xF0F0F0;
    QString m_title;
    QString m_secondLine;
    std::optional<QFont> m_titleFont;
    std::optional<QFont> m_secondLineFont;
    bool m_hover = false;
    bool m_selected = false;
};
