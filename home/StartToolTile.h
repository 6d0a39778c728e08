#pragma once
// A tool tile of the start page: an icon, a bold title and a description, in a rounded frame.
#include <QAbstractButton>
#include <QFont>
#include <QImage>

class CStartToolTile : public QAbstractButton {
    Q_OBJECT
public:
    CStartToolTile(unsigned command, const QString& title, const QString& description, const QString& icon,
                   QWidget* parent);
    unsigned Command() const { return m_command; }
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }
    // Tall enough for the whole description at that width (longer languages wrap to more lines).
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Where the title and the description are drawn at the tile's width: beside the icon, or
    // under it across the tile when a word would not fit beside it (narrow tiles, long German
    // words). Both wrap at word boundaries and a word longer than even that room is broken
    // inside itself, so no text is ever cut at the tile's edge.
    QRect TitleRect() const { return TitleRectFor(width()); }
    QRect DescriptionRect() const { return DescriptionRectFor(width()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int TextLeft() const { return m_icon.isNull() ? 12 : 12 + m_icon.width() + 12; }
    QFont TitleFont() const;
    bool TextUnderIcon(int width) const;
    QRect TitleRectFor(int width) const;
    QRect DescriptionRectFor(int width) const;

    unsigned m_command;
    QString m_description;
    QImage m_icon, m_disabledIcon;
    bool m_hot = false;
};
