#!/bin/bash
# Resident memory of the program per open tab beyond the first.
#
#   bench/many_tabs.sh [--runs N] [--tabs T] FILE ORVENDPDF...
#
# For each round (3 by default) and each ORVENDPDF in turn (interleaved, so that the builds share
# the machine's load alike), starts the program under Xvfb and openbox (a free display number, a
# home folder of its own) twice: once with FILE alone, once with T copies of FILE (100 by default,
# each under a name of its own so that every copy opens a tab of its own). After the window is
# shown and 4 s have passed (the last tab drawn, the hidden ones let go), it reads the program's
# resident memory (VmRSS, /proc) and prints, per build and round, the RSS with one tab, with T
# tabs, and (RSS(T) − RSS(1)) / (T − 1): the memory each further tab costs. Needs Xvfb, openbox
# and xdotool (Debian xvfb, openbox, xdotool).
set -euo pipefail

runs=3
tabs=100
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --tabs) tabs=$2; shift 2 ;;
    *) break ;;
    esac
done
if [ $# -lt 2 ] || [ "$tabs" -lt 2 ]; then
    echo "usage: $0 [--runs N] [--tabs T (at least 2)] FILE ORVENDPDF..." >&2
    exit 2
fi
file=$(realpath "$1")
shift
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done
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

mkdir -p "$work/files"
copies=()
for i in $(seq "$tabs"); do
    cp "$file" "$work/files/tab-$i.pdf"
    copies+=("$work/files/tab-$i.pdf")
done

# Runs the program on the files given; prints its VmRSS in KiB once it has settled.
rss_with() {
    local program=$1
    shift
    local home=$work/home
    rm -rf "$home"
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
        XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb "$program" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    for _ in $(seq 600); do
        xdotool search --pid "$program_pid" --onlyvisible >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 4
    awk '$1 == "VmRSS:" { print $2 }' "/proc/$program_pid/status"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

for round in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        one=$(rss_with "$program" "${copies[0]}")
        many=$(rss_with "$program" "${copies[@]}")
        awk -v p="$program" -v r="$round" -v t="$tabs" -v one="$one" -v many="$many" 'BEGIN {
            printf "%s round %d: 1 tab %.1f MiB, %d tabs %.1f MiB, per further tab %.2f MiB\n",
                p, r, one / 1024, t, many / 1024, (many - one) / 1024 / (t - 1) }'
    done
done
