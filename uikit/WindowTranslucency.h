#pragma once
// Whether a top-level window's transparent pixels let the desktop show through. On X11 that
// takes a compositing manager: without one (common with tiling and light window managers) a
// translucent window's clear corners and soft shadow come out solid black, so pop-ups that
// would be translucent draw an opaque frame instead.

// True when top-level windows can be translucent now: on X11 while a compositing manager owns
// the selection _NET_WM_CM_S<screen> of the display's default screen; on the other platforms
// (Wayland composes always; offscreen windows keep their own alpha) true.
bool CanShowTranslucentWindows();
