#!/bin/bash
# Page Down to the new page on screen: OrvendPDF against MuPDF's X11 viewer.
#
#   bench/paging_race.sh [--runs N] [--keys K] [--settle-ms S] [--region WxH+X+Y] [--back]
#       [--compare OTHER_ORVENDPDF] WATCH ORVENDPDF FILE
#
# WATCH is build/orvend-paging-watch, ORVENDPDF build/orvendpdf. The readers run on one Xvfb
# display of 1600 x 1000 (depth 24) under openbox, started here on a free display number, each with
# a home folder of its own made here. N rounds (3 by default); in each, every reader in turn is
# started on FILE, given 3 s to open, clicked into the middle of its page, and sent K Page Down
# keys (40 by default) by the watch, which times each from the key press to the last change of the
# screen (the new page fully drawn); then the reader is ended. Prints each round's line of the
# watch and, per reader, the median, 95th percentile and maximum over all steps of all rounds.
# --region limits the watch to that part of the screen for OrvendPDF: its page view above the
# floating page bar (at the window's first size under openbox, 800x640+550+222), so that the page
# number and the thumbnail strip, which follow the page, are not timed as the page; MuPDF's viewer
# is watched whole (its window is the page).
# --settle-ms is the watch's (250 by default): how long the screen stands still before the next
# key, so also the pace of the keys (the page view reads ahead after 500 ms of a still view).
# --back times Page Up instead: in each round the watch first pages K pages forward (untimed) and
# then times K Page Up keys back over them; the first of them is the reader turning back.
# PAGING_RACE_LOG=FILE appends every step of the watch (its time and the box of its last change).
# --compare adds a second build of OrvendPDF ("other"), e.g. the build before a change.
#
# Needs Xvfb, openbox, xdotool and MuPDF's viewer (Debian xvfb, openbox, xdotool, mupdf); with
# --compare, MuPDF's viewer may be missing: the two builds then race alone.
set -euo pipefail

runs=3
keys=40
other=""
region=""
settle=250
back=()
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --compare) other=$(realpath "$2"); shift 2 ;;
    --region) region=$2; shift 2 ;;
    --settle-ms) settle=$2; shift 2 ;;
    --back) back=(--back); shift ;;
    *) break ;;
    esac
done
if [ $# -ne 3 ]; then
    echo "usage: $0 [--runs N] [--keys K] [--settle-ms S] [--region WxH+X+Y] [--back] [--compare OTHER_ORVENDPDF] WATCH ORVENDPDF FILE" >&2
    exit 2
fi
watch=$(realpath "$1")
orvend=$(realpath "$2")
file=$(realpath "$3")
mupdf=$(command -v mupdf-x11 || { [ -x /usr/lib/mupdf/mupdf-x11 ] && echo /usr/lib/mupdf/mupdf-x11; } || true)
for tool in Xvfb openbox xdotool; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
# Without MuPDF's viewer the builds of OrvendPDF still race each other (--compare).
if [ -z "$mupdf" ]; then
    [ -n "$other" ] || { echo "MuPDF's X11 viewer (mupdf-x11) is missing" >&2; exit 2; }
    echo "MuPDF's X11 viewer (mupdf-x11) is missing: the two builds race alone" >&2
fi

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
reader_pid=""
cleanup() {
    [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"
start_x_display

readers="orvendpdf ${other:+other} ${mupdf:+mupdf}"
for reader in $readers; do
    mkdir -p "$work/home-$reader/run"
    chmod 700 "$work/home-$reader/run"
    : >"$work/$reader.steps"
done

# One round of one reader: prints the watch's summary line; appends each step to READER.steps.
round() {
    local reader=$1 home=$work/home-$1 program=$orvend line watched=()
    [ "$reader" = other ] && program=$other
    if [ "$reader" = mupdf ]; then
        HOME=$home XDG_RUNTIME_DIR=$home/run "$mupdf" "$file" >"$work/reader.log" 2>&1 &
    else
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
            XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb "$program" "$file" >"$work/reader.log" 2>&1 &
    fi
    reader_pid=$!
    [ "$reader" != mupdf ] && [ -n "$region" ] && watched=(--region "$region")
    sleep 3
    xdotool mousemove 800 500 click 1
    sleep 0.5
    line=$("$watch" --keys "$keys" --settle-ms "$settle" --changes "${back[@]}" "${watched[@]}" 2>>"$work/errors") || true
    [ -n "${PAGING_RACE_LOG:-}" ] && echo "$reader $line" >>"$PAGING_RACE_LOG"
    kill "$reader_pid" 2>/dev/null || true
    wait "$reader_pid" 2>/dev/null || true
    reader_pid=""
    echo "$line" | awk '$1 == "step" { print $4 }' >>"$work/$reader.steps"
    echo "$line" | grep '^paging-ms' || echo failed
}

summary() {
    sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "no steps"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        p = int(0.95 * (NR - 1) + 0.5) + 1
        printf "median %.1f ms, p95 %.1f ms, max %.1f ms (%d steps)\n", m, v[p], v[NR], NR }'
}

echo "display $DISPLAY 1600x1000 under openbox; $runs rounds of $keys ${back:+Page Up }keys, $settle ms still between; viewer $mupdf${other:+; other $other}${region:+; OrvendPDF watched in $region}; load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
    for reader in $readers; do
        echo "$(basename "$file") round $run $reader: $(round $reader)"
    done
done
for reader in $readers; do
    echo "$(basename "$file") $reader: $(summary <"$work/$reader.steps")"
done
echo "load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -s "$work/errors" ]; then
    echo "messages of the watch:"
    sort "$work/errors" | uniq -c | head -20
fi
