#pragma once
// A tool tile of the start page: an icon, a bold title and a description, in a rounded frame.
#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>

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
    // Tiles laid out side by side look alike: when one of the group puts its text under its
    // icon at a width, every tile of the group does.
    static void MakeGroup(const QList<CStartToolTile*>& tiles);
    QRect DescriptionRect() const { return DescriptionRectFor(width()); }
    // The tile's pictures are rendered when it is first painted (a start page behind a document
    // may never be); until then it is laid out as if its icon file loads.
    bool HoldsIcons() const { return m_iconsRendered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static constexpr int kIconSide = 40;
    bool HasIcon() const { return m_iconsRendered ? !m_icon.isNull() : !m_iconPath.isEmpty(); }
    int IconSide() const { return !HasIcon() ? 0 : m_iconsRendered ? m_icon.height() : kIconSide; }
    int TextLeft() const { return HasIcon() ? 12 + IconSide() + 12 : 12; }
    void RenderIcons();
    QFont TitleFont() const;
    bool TextUnderIcon(int width) const;
    bool NeedsTextUnderIcon(int width) const;
    QRect TitleRectFor(int width) const;
    QRect DescriptionRectFor(int width) const;

    unsigned m_command;
    QString m_description;
    QString m_iconPath;
    bool m_iconsRendered = false;
    QImage m_icon, m_disabledIcon;
    bool m_hot = false;
    QList<QPointer<CStartToolTile>> m_group;
};
