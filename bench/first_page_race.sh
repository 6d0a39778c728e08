#!/bin/bash
# Launch to the first page fully on screen: OrvendPDF against MuPDF's X11 viewer.
#
#   bench/first_page_race.sh [--runs N] [--launches K] [--compare OTHER_ORVENDPDF]... WATCH ORVENDPDF FILE...
#
# WATCH is build/orvend-first-page-watch, ORVENDPDF build/orvendpdf. Both readers run on one
# Xvfb display of 1600 x 1000 (depth 24) under openbox, started here on a free display number and
# ended at the end; each with a home folder of its own made here (so no settings of the user's
# are read or written). For each file: one warm-up launch of each reader (not counted: file and
# libraries in the page cache, our settings folder made), then N rounds (5 by default), each
# launching every reader once, each round starting one reader later than the one before (the
# reader launched first in a round was the slower one more often than not). With --launches K (1 by
# default) a round launches every reader K times, interleaved, and the round's figure of a reader
# is the median of its K launches: two launches of one program differ by up to 1.6 x on a
# virtual machine, so one launch a round says little of one round. The figure of a launch is the
# watch's: from just before the reader is started to the first screen grab from which the
# first page never changed again. Prints every launch and, per file and reader, the median.
# --compare races a second build of OrvendPDF (another commit's build/orvendpdf) in the same
# rounds, as "other", with a home folder of its own; a second and third --compare race as "other2",
# "other3" (say the before build and the floor in one run beside the program). After each file,
# every reader's figure of each round divided by "other"'s of the same round: their median, the
# largest and how many rounds were over 1.25 x (with the floor as the first --compare, the
# program's price over the floor round by round).
#
# Needs Xvfb and openbox (Debian packages xvfb, openbox); MuPDF's viewer (package mupdf: mupdf-x11
# or mupdf) races too when it is installed, and is left out, with a word, when it is not.
set -euo pipefail

runs=5
launches=1
others=()
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --launches) launches=$2; shift 2 ;;
    --compare) others+=("$(realpath "$2")"); shift 2 ;;
    *) break ;;
    esac
done
if [ $# -lt 3 ]; then
    echo "usage: $0 [--runs N] [--launches K] [--compare OTHER_ORVENDPDF]... WATCH ORVENDPDF FILE..." >&2
    exit 2
fi
watch=$(realpath "$1")
orvend=$(realpath "$2")
shift 2
mupdf=$(command -v mupdf-x11 || command -v mupdf || true)
for tool in Xvfb openbox; do
    command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
[ -n "$mupdf" ] || echo "MuPDF's viewer (mupdf-x11 or mupdf) is not installed: racing without it" >&2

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

# The compared builds: other, other2, other3...
other_names=()
for i in "${!others[@]}"; do
    if [ "$i" -eq 0 ]; then other_names+=(other); else other_names+=("other$((i + 1))"); fi
done
readers="orvendpdf ${other_names[*]}${mupdf:+ mupdf}"
for reader in $readers; do
    mkdir -p "$work/home-$reader/run"
    chmod 700 "$work/home-$reader/run"
done

# One launch: prints the milliseconds to the first page, or "failed".
launch() {
    local reader=$1 file=$2 home line program
    if [ "$reader" != mupdf ]; then
        home=$work/home-$reader program=$orvend
        for i in "${!other_names[@]}"; do
            [ "$reader" = "${other_names[$i]}" ] && program=${others[$i]}
        done
        line=$(HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
            XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb \
            "$watch" -- "$program" "$file" 2>>"$work/errors") || true
    else
        home=$work/home-mupdf
        line=$(HOME=$home XDG_RUNTIME_DIR=$home/run "$watch" -- "$mupdf" "$file" 2>>"$work/errors") || true
    fi
    case "$line" in
    first-page-ms*) echo "$line" | awk '{ print $2 }' ;;
    *) echo failed ;;
    esac
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Reads "round reader ms" lines; prints each reader's round-by-round ratio to "other".
round_ratios() {
    awk '$3 != "-" { ms[$1, $2] = $3; rounds[$1] = 1; readers[$2] = 1 }
        END {
            for (reader in readers)
                for (run in rounds)
                    if (reader != "other" && (run, reader) in ms && (run, "other") in ms)
                        print reader, ms[run, reader] / ms[run, "other"]
        }' | sort -k1,1 -k2,2g | awk -v name="$1" '
        function report() {
            if (n == 0) return
            mid = n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
            printf "%s rounds %s / other: median %.3f, largest %.3f, %d of %d over 1.25\n", name, reader, mid, r[n], over, n
        }
        $1 != reader { report(); reader = $1; n = 0; over = 0 }
        { r[++n] = $2; if ($2 > 1.25) over++ }
        END { report() }'
}

compared=""
for i in "${!other_names[@]}"; do compared="$compared; ${other_names[$i]} ${others[$i]}"; done
echo "display $DISPLAY 1600x1000 under openbox; $runs interleaved rounds of $launches launch(es) of each reader; viewer ${mupdf:-none}$compared"
uptime  # the machine's load, before and after
for file in "$@"; do
    file=$(realpath "$file")
    name=$(basename "$file")
    for reader in $readers; do
        launch $reader "$file" >/dev/null
        : >"$work/$reader.ms"
    done
    : >"$work/rounds"
    for run in $(seq "$runs"); do
        # Each round starts one reader later: the reader launched first in a round was the
        # slower one more often than not, so every reader takes each place in turn.
        read -r -a order <<<"$readers"
        for reader in $readers; do : >"$work/$reader.round"; done
        for launch_number in $(seq "$launches"); do
            shift_by=$(((run - 1 + launch_number - 1) % ${#order[@]}))
            for reader in "${order[@]:shift_by}" "${order[@]:0:shift_by}"; do
                ms=$(launch $reader "$file")
                echo "$name run $run $reader $ms"
                [ "$ms" = failed ] || { echo "$ms" >>"$work/$reader.ms"; echo "$ms" >>"$work/$reader.round"; }
            done
        done
        for reader in $readers; do
            round_ms=$(median <"$work/$reader.round")
            [ "$launches" -eq 1 ] || echo "$name round $run $reader $round_ms"
            echo "$run $reader $round_ms" >>"$work/rounds"
        done
    done
    summary="$name median"
    for reader in $readers; do
        summary="$summary $reader $(median <"$work/$reader.ms") ms ($(wc -l <"$work/$reader.ms") runs)"
    done
    echo "$summary"
    [ ${#others[@]} -eq 0 ] || round_ratios "$name" <"$work/rounds"
done
if [ -s "$work/errors" ]; then
    echo "messages of the launches:"
    sort "$work/errors" | uniq -c | head -20
fi
uptime
