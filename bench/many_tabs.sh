#!/bin/bash
# Resident memory of the program per open tab beyond the first.
#
#   bench/many_tabs.sh [--runs N] [--tabs T] FILE ORVENDPDF...
#
# For each round (3 by default) and each ORVENDPDF in turn (interleaved, so that the builds share
# the machine's load alike), starts the program under Xvfb and openbox (a free display number, a
# home folder of its own) on the first of T copies of FILE (100 by default, each under a name of
# its own so that every copy opens a tab of its own), reads its resident memory (VmRSS, /proc)
# 4 s after the window is shown, then opens the other copies one after another, 0.3 s apart,
# each by a second start of ORVENDPDF that hands the file over to the running program (so each
# new tab is shown and drawn, and the one before it goes behind it), and reads VmRSS again 4 s
# after the last. Prints per build and round the RSS with one tab, with T tabs, and
# (RSS(T) − RSS(1)) / (T − 1): the memory each further tab costs. Needs Xvfb, openbox and xdotool
# (Debian xvfb, openbox, xdotool).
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
    [ -n "${KEEP_WORK:-}" ] && echo "kept $work" >&2 || rm -rf "$work" 2>/dev/null || true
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

# Starts the program on the first copy, reads its VmRSS in KiB once it has settled, opens the
# other copies in it one by one as a user would (each handed over to the running program by a
# second start, as a file manager does, and shown in its tab until drawn), reads the VmRSS again,
# and prints both and how many of the copies the program holds open.
rss_one_and_many() {
    local program=$1
    local home
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    local env=(HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
        XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb)
    env "${env[@]}" "$program" "${copies[0]}" >"$work/program.log" 2>&1 &
    program_pid=$!
    for _ in $(seq 600); do
        xdotool search --pid "$program_pid" --onlyvisible >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 4
    local one many held
    one=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$program_pid/status")
    for copy in "${copies[@]:1}"; do
        env "${env[@]}" "$program" "$copy" >>"$work/handover.log" 2>&1
        sleep 0.3
    done
    sleep 4
    many=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$program_pid/status")
    # The copies the program holds open: the tabs actually opened.
    held=$(ls -l "/proc/$program_pid/fd" 2>/dev/null | grep -o "/files/tab-[0-9]*\.pdf" | sort -u | wc -l)
    # Ended before the figures go out, so that the next start never meets this one still exiting
    # (it would take the files handed over to it).
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
    echo "$one $many $held"
}

for round in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        read -r one many open < <(rss_one_and_many "$program")
        awk -v p="$program" -v r="$round" -v t="$tabs" -v one="$one" -v many="$many" -v open="$open" 'BEGIN {
            printf "%s round %d: 1 tab %.1f MiB, %d tabs %.1f MiB (%d of the copies held open), per further tab %.2f MiB\n",
                p, r, one / 1024, t, many / 1024, open, (many - one) / 1024 / (t - 1) }'
    done
done
