#pragma once
// A file path shown like a link: blue, shortened with an ellipsis in the middle of the path so
// that the file name stays whole, underlined while the pointer is over it; a click on it is
// reported, and its tip holds the whole path.
#include <QWidget>

#include <functional>

#include "uikit/DrawingHelpers.h"

class CFilePathStatic : public QWidget {
    Q_OBJECT
public:
    explicit CFilePathStatic(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString GetText() const { return m_text; }
    void SetBkColor(ColorRef colour);
    bool IsHovered() const { return m_hover; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

public:
    // The path shortened to fit width: the start of the path, "...", then the last separator
    // and the file name; when even that does not fit, the file name is cut at its end.
    static QString ElidePath(const QString& path, int width, const std::function<int(const QString&)>& measure);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_text;
    ColorRef m_background = 0xFFFFFF;
    bool m_hover = false;
};
