#!/bin/bash
# Resident memory of the program after paging through a book with the Page Down key.
#
#   bench/paging_memory.sh [--maximise] [--keys N] [--delay MS] ORVENDPDF FILE
#
# Runs ORVENDPDF FILE on an Xvfb display of 1600 x 1000 under openbox (started here on a free
# display number, with a home folder of its own), waits 3 s, clicks into the page, sends N Page
# Down keys (4000 by default: the end of the generated 2,000-page book at the window's first size)
# 1 ms apart (--delay: MS apart; at a reader's pace the page view reads ahead between keys), waits
# 2 s, and prints the program's resident memory then (VmRSS) and its peak over the whole run
# (VmHWM), from /proc. --maximise first makes the window 1600 x 1000. Needs Xvfb, openbox and
# xdotool (Debian xvfb, openbox, xdotool).
set -euo pipefail

maximise=""
keys=4000
delay=1
while [ $# -gt 0 ]; do
    case "$1" in
    --maximise) maximise=1; shift ;;
    --keys) keys=$2; shift 2 ;;
    --delay) delay=$2; shift 2 ;;
    *) break ;;
    esac
done
if [ $# -ne 2 ]; then
    echo "usage: $0 [--maximise] [--keys N] [--delay MS] ORVENDPDF FILE" >&2
    exit 2
fi
orvend=$(realpath "$1")
file=$(realpath "$2")
for tool in Xvfb openbox xdotool; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"
start_x_display

home=$work/home
mkdir -p "$home/run"
chmod 700 "$home/run"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
    XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb "$orvend" "$file" >"$work/program.log" 2>&1 &
program_pid=$!
sleep 3
if [ -n "$maximise" ]; then
    window=$(xdotool search --pid "$program_pid" --onlyvisible | head -1)
    xdotool windowmove "$window" 0 0 windowsize "$window" 1600 1000
    sleep 1
fi
# Into the page view, in the middle of the screen.
xdotool mousemove 900 500 click 1
sleep 0.3
xdotool key --delay "$delay" --repeat "$keys" Next
sleep 2
status() { awk -v f="$1:" '$1 == f { printf "%.1f", $2 / 1024 }' "/proc/$program_pid/status"; }
echo "$(basename "$file")${maximise:+ maximised}, $keys Page Down keys $delay ms apart: RSS $(status VmRSS) MiB, peak $(status VmHWM) MiB"
