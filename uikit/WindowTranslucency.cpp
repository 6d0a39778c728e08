#include "uikit/WindowTranslucency.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The default screen of the display the application talks to, as $DISPLAY names it (":0.1"
// is screen 1); Qt's X11 interface hands out the connection but not the screen number.
int DefaultX11Screen()
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        return 0;
    std::free(host);
    return screen;
}

bool X11CompositorRuns(xcb_connection_t* connection)
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultX11Screen());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;  // nobody ever named it: no compositing manager has run on this display
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

}  // namespace

bool CanShowTranslucentWindows()
{
    auto* application = qGuiApp;
    if (!application)
        return false;
    // Only the xcb platform draws on the X server (offscreen may hold an X11 interface too, for GL).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        return connection && X11CompositorRuns(connection);
    }
    // Wayland composes always; offscreen windows keep their own alpha.
    return true;
}
