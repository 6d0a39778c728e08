#!/bin/bash
# The live heap of the program after opening a book, or after paging through it, by what holds it.
#
#   bench/live_heap.sh opened|paged ORVENDPDF FILE OUT
#
# Runs ORVENDPDF FILE under heaptrack on an Xvfb display of 1600 x 1000 under openbox (a home
# folder of its own), gives it 8 s to open, then either ends it (opened) or clicks into its page,
# sends 100 Page Down keys 50 ms apart, waits 3 s and ends it (paged). The end is SIGKILL, so that
# nothing is freed on the way out: what heaptrack counts as leaked is what the program held then.
# Writes OUT.zst (heaptrack's record) and OUT.fg (live bytes by stack, heaptrack_print's flame
# graph form) and prints bench/live_heap_buckets.py's table of OUT.fg. Needs Xvfb, openbox,
# xdotool and heaptrack.
set -euo pipefail

if [ $# -ne 4 ] || { [ "$1" != opened ] && [ "$1" != paged ]; }; then
    echo "usage: $0 opened|paged ORVENDPDF FILE OUT" >&2
    exit 2
fi
mode=$1
orvend=$(realpath "$2")
file=$(realpath "$3")
out=$4
for tool in Xvfb openbox xdotool heaptrack heaptrack_print; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
tracer=""
cleanup() {
    [ -n "$tracer" ] && kill "$tracer" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"
start_x_display

mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" heaptrack -o "$out" "$orvend" "$file" >"$work/heaptrack.log" 2>&1 &
tracer=$!
sleep 8
# The program is a descendant of heaptrack's script: the process of that name under it.
descends_from_tracer() {
    local pid=$1
    while [ "$pid" -gt 1 ]; do
        [ "$pid" = "$tracer" ] && return 0
        pid=$(ps -o ppid= -p "$pid" | tr -d ' ')
        [ -n "$pid" ] || return 1
    done
    return 1
}
name=$(basename "$orvend" | cut -c1-15)
program=""
for pid in $(ps -eo pid=,comm= | awk -v n="$name" '$2 == n {print $1}'); do
    descends_from_tracer "$pid" && program=$pid && break
done
[ -n "$program" ] || { echo "the program did not start" >&2; cat "$work/heaptrack.log" >&2; exit 1; }
if [ "$mode" = paged ]; then
    xdotool mousemove 900 500 click 1
    sleep 0.5
    xdotool key --delay 50 --repeat 100 Next
    sleep 3
fi
kill -9 "$program"
wait "$tracer" || true
tracer=""
record=$(ls "$out".*zst "$out".zst 2>/dev/null | head -1)
heaptrack_print -f "$record" --print-flamegraph "$out.fg" --flamegraph-cost-type leaked >/dev/null
python3 "$(dirname "${BASH_SOURCE[0]}")/live_heap_buckets.py" "$out.fg"
