#pragma once
// CNavPaneTitleBar: the header above a pane of the navigation panel: the pane's title in the
// panel's bold title font in the top 40 pixels, and a row of command buttons from (8, 48) that
// wraps onto more rows when the header is narrow. Its height is 48 (or the title line the pane
// asks for) + the rows + 12, or the title alone without buttons.
#include <QFont>
#include <QList>
#include <QWidget>

class CNavIconButton;
class QMenu;

class CNavPaneTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit CNavPaneTitleBar(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    QString Title() const { return m_title; }
    void SetTitleFont(const QFont& font) { m_titleFont = font; }
    // The height of the line holding the title (and the search box of the comment list), above
    // the buttons.
    void SetTitleLine(int height) { m_titleLine = height; }
    // Adds a 24-pixel icon button of the skin folder; its clicks arrive as commandTriggered.
    CNavIconButton* AddButton(unsigned commandId, const char* icon, const QString& tooltip, QMenu* menu = nullptr);
    CNavIconButton* FindButton(unsigned commandId) const;
    // The document-changing buttons follow the pane's state (a selection, a permission).
    virtual void EnableCommands(int enable);
    // The height needed for the given width (the buttons wrap).
    int Measure(int width);
    QSize sizeHint() const override;

Q_SIGNALS:
    void commandTriggered(unsigned commandId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    int PlaceButtons(int width, bool move);

    QList<CNavIconButton*> m_buttons;
    QString m_title;
    QFont m_titleFont;
    int m_titleLine = 48;
    int m_enabled = 0;
};
