#include "mainframe/WindowPlacement.h"

#include <QWidget>

#include "services/AppSettings.h"

namespace {

const QString kSwitch = QStringLiteral("-window=");
const QString kMaximized = QStringLiteral("maximized");
const QString kNormal = QStringLiteral("normal");
// A window smaller than this is no window the user left: the switch is not taken.
constexpr int kSmallest = 100;
const QString kSection = QStringLiteral("MainFrame");
const QString kMaximizedValue = QStringLiteral("Maximized");

}  // namespace

CWindowPlacement CWindowPlacement::Of(const QWidget* window)
{
    CWindowPlacement placement;
    placement.maximized = window->isMaximized();
    placement.normal = placement.maximized ? window->normalGeometry() : window->geometry();
    return placement;
}

std::optional<CWindowPlacement> CWindowPlacement::FromArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (!argument.startsWith(kSwitch))
            continue;
        const QStringList fields = argument.mid(kSwitch.size()).split(u',');
        if (fields.size() != 5 || (fields[4] != kMaximized && fields[4] != kNormal))
            return std::nullopt;
        int numbers[4] = {};
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            numbers[i] = fields[i].toInt(&ok);
            if (!ok)
                return std::nullopt;
        }
        if (numbers[2] < kSmallest || numbers[3] < kSmallest)
            return std::nullopt;
        CWindowPlacement placement;
        placement.normal = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
        placement.maximized = fields[4] == kMaximized;
        return placement;
    }
    return std::nullopt;
}

QString CWindowPlacement::ToArgument() const
{
    return kSwitch + QStringLiteral("%1,%2,%3,%4,").arg(normal.x()).arg(normal.y()).arg(normal.width()).arg(normal.height()) +
        (maximized ? kMaximized : kNormal);
}

void CWindowPlacement::Show(QWidget* window) const
{
    // The restored place first: a maximised window goes back to it when the user restores it.
    window->setGeometry(normal);
    if (maximized)
        window->showMaximized();
    else
        window->show();
}

bool CWindowPlacement::LeftMaximized()
{
    return CAppSettings().GetInt(kSection, kMaximizedValue, 0) == 1;
}

void CWindowPlacement::RememberMaximized(bool maximized)
{
    CAppSettings settings;
    if (settings.GetInt(kSection, kMaximizedValue, 0) != int(maximized))
        settings.WriteInt(kSection, kMaximizedValue, maximized ? 1 : 0);
}
