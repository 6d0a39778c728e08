#!/bin/bash
# How long closing the program's window takes while a page is being drawn.
#
#   bench/close_while_rendering.sh [--runs N] [--wait SECONDS] ORVENDPDF FILE...
#
# ORVENDPDF is build/orvendpdf. For each file and run: the program starts on an Xvfb display of
# 1600 x 1000 under openbox (started here on a free display number) with a home folder of its
# own, opens FILE, and after its window is shown and SECONDS more (2 by default: the page is
# being drawn by then) the window manager's close (alt+F4) is sent. The figure is the time from
# the close to the end of the process, in milliseconds, polled every 5 ms; "killed" when it did
# not end within 60 s. Meant for files whose page takes far longer than the wait to draw
# (bench/make_heavy_pdfs.py).
#
# Needs Xvfb, openbox and xdotool (Debian packages xvfb, openbox, xdotool).
set -euo pipefail

runs=3
wait_s=2
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --wait) wait_s=$2; shift 2 ;;
    *) break ;;
    esac
done
if [ $# -lt 2 ]; then
    echo "usage: $0 [--runs N] [--wait SECONDS] ORVENDPDF FILE..." >&2
    exit 2
fi
orvend=$(realpath "$1")
shift
for tool in Xvfb openbox xdotool; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"
start_x_display

now_ms() { echo $(($(date +%s%N) / 1000000)); }

close_once() {
    local file=$1 home="$work/home-$RANDOM"
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/run "$orvend" "$file" >"$home/out.log" 2>&1 &
    local pid=$!
    local win
    win=$(timeout 20 xdotool search --sync --onlyvisible --pid $pid 2>/dev/null | head -1 || true)
    if [ -z "$win" ]; then
        kill -9 $pid 2>/dev/null || true
        echo "no-window"
        return
    fi
    sleep "$wait_s"
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    local start
    start=$(now_ms)
    xdotool key --clearmodifiers alt+F4
    local deadline=$((start + 60000))
    while kill -0 $pid 2>/dev/null; do
        if [ "$(now_ms)" -gt $deadline ]; then
            kill -9 $pid 2>/dev/null || true
            wait $pid 2>/dev/null || true
            echo "killed"
            return
        fi
        sleep 0.005
    done
    local end
    end=$(now_ms)
    wait $pid 2>/dev/null || true
    echo $((end - start))
}

for file in "$@"; do
    figures=""
    for _ in $(seq "$runs"); do
        figures="$figures $(close_once "$(realpath "$file")")"
    done
    echo "$(basename "$file"):$figures"
done
