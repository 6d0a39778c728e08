#!/usr/bin/env bash
# Runs a command on an X display of its own (Xvfb, 1600 x 1000, depth 24) with a window manager
# (openbox) on it, for tests of what the offscreen platform cannot show: the primary selection,
# window-manager states, real focus. The display, the window manager and the command get a
# home of their own in a temporary folder, so nothing touches the real one.
#   on-screen.sh COMMAND [ARGUMENT...]      exits with the command's status
# Needs the Debian packages xvfb, openbox and x11-utils (scripts/debian-packages.txt); tests that
# press the pointer as a user does send real X events with xdotool (Debian package xdotool).
set -u
for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "on-screen.sh: $tool is missing (Debian packages xvfb, openbox, x11-utils)" >&2
        exit 2
    fi
done
home=$(mktemp -d "${TMPDIR:-/tmp}/orvend-screen-XXXXXX") || exit 2
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/run"
chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/run
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$home/display" >"$home/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
    [ -s "$home/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
number=$(head -n 1 "$home/display" 2>/dev/null)
if [ -z "$number" ]; then
    echo "on-screen.sh: Xvfb did not start:" >&2
    cat "$home/xvfb.log" >&2
    exit 2
fi
export DISPLAY=:$number
# The command starts once openbox manages the screen: it sets _NET_SUPPORTING_WM_CHECK on the
# root window then. Under load openbox now and then fails to open a display that Xvfb has just
# said accepts clients ("Failed to open the display"); it is started again then, and the command
# never runs without a window manager.
managed=""
for attempt in 1 2 3 4 5; do
    openbox --sm-disable >"$home/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1200); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
            managed=yes
            break 2
        fi
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
    echo "on-screen.sh: openbox did not take the screen (attempt $attempt):" >&2
    cat "$home/openbox.log" >&2
done
if [ -z "$managed" ]; then
    echo "on-screen.sh: no window manager on the screen; the command did not run" >&2
    exit 2
fi
"$@"
