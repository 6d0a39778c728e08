#!/usr/bin/env python3
"""Pools the steps of several runs of paging_race.sh, each with PAGING_RACE_LOG set, by build.

    bench/paging_race_pool.py LOG:FIRST:SECOND...

FIRST names the build the run was given as ORVENDPDF, SECOND the one given with --compare, so that
runs with the two builds swapped (to see whether going first in a round counts) pool by build.
Prints per build the rounds, steps, median, 95th and 99th percentile, maximum, the steps over 20
and 40 ms, and in how many rounds the first build's slowest step was slower than the second's.
"""
import statistics
import sys


def read(path, first, second):
    rounds = []
    for line in open(path):
        words = line.split()
        if words and words[0] in ("orvendpdf", "other"):
            rounds.append({"build": first if words[0] == "orvendpdf" else second, "ms": []})
            words = words[1:]
        if words and words[0] == "step" and rounds:
            rounds[-1]["ms"].append(float(words[3]))
    return rounds


def percentile(values, share):
    values = sorted(values)
    return values[int(share * (len(values) - 1) + 0.5)]


def main():
    rounds, builds = [], []
    for arg in sys.argv[1:]:
        path, first, second = arg.split(":")
        rounds += read(path, first, second)
        builds += [b for b in (first, second) if b not in builds]
    if len(builds) != 2:
        sys.exit("usage: paging_race_pool.py LOG:FIRST:SECOND... (two builds in all)")
    for build in builds:
        steps = [ms for r in rounds if r["build"] == build for ms in r["ms"]]
        slowest = [max(r["ms"]) for r in rounds if r["build"] == build and r["ms"]]
        print(f"{build}: {len(slowest)} rounds, {len(steps)} steps, median {statistics.median(steps):.1f} ms, "
              f"p95 {percentile(steps, .95):.1f}, p99 {percentile(steps, .99):.1f}, max {max(steps):.1f}; "
              f"steps over 20 ms {sum(ms > 20 for ms in steps)}, over 40 ms {sum(ms > 40 for ms in steps)}")
    first = [max(r["ms"]) for r in rounds if r["build"] == builds[0] and r["ms"]]
    second = [max(r["ms"]) for r in rounds if r["build"] == builds[1] and r["ms"]]
    print(f"rounds whose slowest step was slower for {builds[0]}: {sum(a > b for a, b in zip(first, second))} "
          f"of {min(len(first), len(second))}")


main()
