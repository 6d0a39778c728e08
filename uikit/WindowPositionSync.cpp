/*
 * Reads a window's real position from the X server and moves the Qt window there if Qt holds
 * another one. Each missing precondition or failed server query ends the attempt without changing
 * anything.
 */
#include "uikit/WindowPositionSync.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace {

std::optional<QPoint> PositionOnServer(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    // The geometry reply's own position is relative to the parent, which may be a window manager's
    // frame, so the window's origin is translated to root coordinates instead.
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!origin)
        return std::nullopt;
    const QPoint at(origin->dst_x, origin->dst_y);
    std::free(origin);
    return at;
}

}  // namespace

void SyncWindowPositionWithServer(QWidget* window)
{
    if (!window || !window->isWindow() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QWindow* handle = window->windowHandle();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!handle || !handle->isVisible() || !connection)
        return;
    const std::optional<QPoint> onServer = PositionOnServer(connection, xcb_window_t(handle->winId()));
    if (!onServer)
        return;
    // The server counts device pixels: 300 at a ratio of 2 becomes 150.
    const QPoint logical = (QPointF(*onServer) / handle->devicePixelRatio()).toPoint();
    if (logical != handle->position())
        handle->setPosition(logical);
}
