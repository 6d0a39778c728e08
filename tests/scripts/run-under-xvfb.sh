#!/usr/bin/env bash
# Runs a test program on a display of its own: a fresh Xvfb with the openbox window manager and
# no compositing manager, as on a light or tiling X11 desktop. The program gets the xcb platform.
#   run-under-xvfb.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
for tool in Xvfb openbox; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/debian-packages.txt lists it)"; exit 1; }
done
work=$(mktemp -d)
xvfb_pid="" wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2> /dev/null && wait "$wm_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# openbox runs its start-up command once it manages the screen.
openbox --startup "touch $work/wm-ready" > "$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 100); do [ -e "$work/wm-ready" ] && break; sleep 0.1; done
[ -e "$work/wm-ready" ] || { echo "openbox did not start:"; cat "$work/openbox.log"; exit 1; }

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
