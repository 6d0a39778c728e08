#!/bin/bash
# Rendering against mutool on many papers: bench/cpu_race.sh on every PDF file of a folder with
# between MIN and MAX pages, at each resolution, one line per file and resolution.
#
#     bench/render_race_papers.sh [--cpu N] [--rounds R] [--pages MIN-MAX] [--dpi "96 150"] DIR
#
# Each line: the resolution, the median of the round-by-round ratio of build/orvend-bench's CPU
# to mutool's (and its quartiles), and the file. The last lines count the files at or under 1.0.
#
# mutool draws with `-O 0` (no spot or overprint rendering): by default `mutool draw` simulates
# overprint on pages with spot colours, converting every pixmap it draws, which the program's view
# and export do not do; with `-O 0` its pixels are the program's. Files qpdf cannot count the
# pages of (encrypted, unreadable), and the same file twice, are left out.
set -euo pipefail

cpu=7 rounds=15 pages=5-60 dpis="96 150"
while [ $# -gt 0 ]; do
    case "$1" in
    --cpu) cpu=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --pages) pages=$2; shift 2 ;;
    --dpi) dpis=$2; shift 2 ;;
    *) break ;;
    esac
done
[ $# = 1 ] || { echo "usage: $0 [--cpu N] [--rounds R] [--pages MIN-MAX] [--dpi \"96 150\"] DIR" >&2; exit 2; }
dir=$1
here=$(cd "$(dirname "$0")/.." && pwd)
bench=$here/build/orvend-bench
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 2; }
min=${pages%-*} max=${pages#*-}

files=()
declare -A seen=()
for file in "$dir"/*.pdf; do
    sum=$(md5sum <"$file" | cut -d' ' -f1)
    [ -z "${seen[$sum]:-}" ] || continue
    seen[$sum]=1
    # qpdf ends with 3 when it read the file with warnings (damaged files are part of the mix).
    n=$(qpdf --show-npages "$file" 2>/dev/null) || [ $? = 3 ] || continue
    [ "$n" -ge "$min" ] && [ "$n" -le "$max" ] && files+=("$file")
done
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); ${#files[@]} files of $pages pages; $rounds rounds on processor $cpu"

declare -A under=() total=()
for file in "${files[@]}"; do
    for dpi in $dpis; do
        ratio=$("$here/bench/cpu_race.sh" --cpu "$cpu" "$rounds" "$file" "$bench" --dpi "$dpi" -- \
            mutool draw -q -O 0 -r "$dpi" | sed -n 's/^ratio of command 1 to the last, by round: median //p')
        echo "$dpi $ratio $(basename "$file")"
        total[$dpi]=$((${total[$dpi]:-0} + 1))
        awk -v r="${ratio%% *}" 'BEGIN { exit !(r <= 1.0) }' && under[$dpi]=$((${under[$dpi]:-0} + 1))
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
for dpi in $dpis; do
    echo "$dpi dpi: ${under[$dpi]:-0} of ${total[$dpi]:-0} files at or under 1.0 x mutool"
done
