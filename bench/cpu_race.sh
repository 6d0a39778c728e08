#!/bin/bash
# Races commands on one file by CPU time: ROUNDS rounds, each running every command once in
# turn on one processor, so that a change of the machine's load falls on all of them alike.
# Each run's CPU time is perf's task-clock (all threads, microsecond resolution, the kernel's
# share included). Prints, per command, the minimum, quartiles and median in milliseconds, and
# for each command but the last the median of its round-by-round ratio to the last command,
# which is the figure to compare on a shared machine.
#
#     bench/cpu_race.sh [--cpu N] ROUNDS FILE COMMAND [-- COMMAND ...]
#
# Each COMMAND is a program and its options; FILE goes last on its line, or where the command
# says {}. For example, the text of a book against mutool's, and a search of it against mutool and
# grep:
#
#     bench/cpu_race.sh 100 libtasn1.pdf build/orvend-bench --text --no-render -- \
#         mutool draw -q -F txt -o /dev/null
#     bench/cpu_race.sh 9 real-400.pdf build/orvend-nav-bench search {} page --runs 1 -- \
#         bench/mutool_search.sh page
set -euo pipefail

cpu=""
if [ "${1:-}" = "--cpu" ]; then
    cpu=$2
    shift 2
fi
if [ $# -lt 3 ]; then
    echo "usage: $0 [--cpu N] ROUNDS FILE COMMAND [-- COMMAND ...]" >&2
    exit 2
fi
rounds=$1 file=$2
shift 2
command -v perf >/dev/null || { echo "perf is needed (Debian: linux-perf)" >&2; exit 2; }
# The last processor the script may use, unless one is named: away from what CI pins to 0 and 1.
[ -n "$cpu" ] || cpu=$(taskset -cp $$ | sed 's/.*[,-]//')

commands=()
current=()
for word in "$@"; do
    if [ "$word" = "--" ]; then
        commands+=("${current[*]}")
        current=()
    else
        current+=("$word")
    fi
done
commands+=("${current[*]}")

times=$(mktemp)
trap 'rm -f "$times"' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); processor $cpu; $rounds rounds"
for ((round = 1; round <= rounds; round++)); do
    for index in "${!commands[@]}"; do
        # The command's words (a program and its options), with the file in place of {} or last.
        read -ra words <<<"${commands[$index]}"
        placed=0
        for at in "${!words[@]}"; do
            if [ "${words[$at]}" = "{}" ]; then
                words[at]=$file
                placed=1
            fi
        done
        [ "$placed" = 1 ] || words+=("$file")
        ms=$(taskset -c "$cpu" perf stat -x, -e task-clock "${words[@]}" 2>&1 >/dev/null |
            awk -F, '$3 == "task-clock" { print $1 }')
        [ -n "$ms" ] || { echo "no time for: ${commands[$index]} $file" >&2; exit 1; }
        echo "$round $index $ms" >>"$times"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Prints min, first quartile, median and third quartile of the numbers on standard input.
spread() {
    sort -g | awk '{ v[NR] = $1 } END { printf "min %.1f  q1 %.1f  median %.1f  q3 %.1f", v[1], v[int(NR / 4) + 1], v[int(NR / 2) + 1], v[int(3 * NR / 4) + 1] }'
}

last=$((${#commands[@]} - 1))
for index in "${!commands[@]}"; do
    printf '%s: ' "${commands[$index]}"
    awk -v i="$index" '$2 == i { print $3 }' "$times" | spread
    echo " ms"
done
for ((index = 0; index < last; index++)); do
    printf 'ratio of command %d to the last, by round: ' "$((index + 1))"
    awk -v i="$index" -v l="$last" '$2 == i { ours[$1] = $3 } $2 == l { theirs[$1] = $3 }
        END { for (r in ours) print ours[r] / theirs[r] }' "$times" |
        sort -g | awk '{ v[NR] = $1 } END { printf "median %.3f (q1 %.3f, q3 %.3f)\n", v[int(NR / 2) + 1], v[int(NR / 4) + 1], v[int(3 * NR / 4) + 1] }'
done
