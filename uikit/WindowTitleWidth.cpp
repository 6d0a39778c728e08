#include "uikit/WindowTitleWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace {
// The window's icon, close, minimise and maximise buttons and the margins between them, as the
// common desktops draw them.
constexpr int kTitleBarReserve = 120;
}  // namespace

int TitleBarWidthFor(const QString& title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarReserve;
}

void KeepTitleWhole(QWidget* window)
{
    window->setMinimumWidth(std::max(window->minimumWidth(), TitleBarWidthFor(window->windowTitle())));
}
