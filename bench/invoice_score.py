#!/usr/bin/env python3
"""Scores `orvend-bench --invoice` against the fields read by hand.

Usage: orvend-bench --invoice tests/invoice/data/real/* | bench/invoice_score.py tests/invoice/data/real/expected.jsonl

Prints, per layout (by file name prefix, see tests/invoice/data/real/README.md) and per field,
how many files were read right, the files with all ten fields right, and every wrong value.
"""
import json
import os
import sys

FIELDS = ["date", "code", "number", "buyer", "buyer_tax_id", "seller", "seller_tax_id", "item", "amount", "total"]
LAYOUTS = [("fd_", "fully digital PDF"), ("rail_", "railway e-ticket PDF"), ("vat_", "older electronic PDF"),
           ("ofd_fd", "OFD fully digital"), ("ofd_rail", "railway e-ticket OFD"),
           ("ofd_", "OFD older")]


def layout_of(name):
    return next(label for prefix, label in LAYOUTS if name.startswith(prefix))


def main():
    expected = {}
    with open(sys.argv[1], encoding="utf-8") as handle:
        for line in handle:
            if line.strip():
                row = json.loads(line)
                expected[row["file"]] = row
    got = {}
    for line in sys.stdin:
        if line.strip():
            row = json.loads(line)
            got[os.path.basename(row["file"])] = row
    table = {}
    wrong = []
    for name, want in sorted(expected.items()):
        have = got.get(name, {})
        counts = table.setdefault(layout_of(name), {"files": 0, "all": 0, **{f: 0 for f in FIELDS}})
        counts["files"] += 1
        right = 0
        for field in FIELDS:
            if have.get(field) == want[field]:
                counts[field] += 1
                right += 1
            else:
                wrong.append(f"{name}: {field} {have.get(field)!r}, by hand {want[field]!r}")
        counts["all"] += right == len(FIELDS)
    print("| layout | files | " + " | ".join(FIELDS) + " | all ten |")
    print("|---" * (len(FIELDS) + 3) + "|")
    totals = {"files": 0, "all": 0, **{f: 0 for f in FIELDS}}
    for label in [label for _, label in LAYOUTS if label in table]:
        counts = table[label]
        for key in totals:
            totals[key] += counts[key]
        print(f"| {label} | {counts['files']} | " + " | ".join(str(counts[f]) for f in FIELDS) + f" | {counts['all']} |")
    print(f"| all | {totals['files']} | " + " | ".join(str(totals[f]) for f in FIELDS) + f" | {totals['all']} |")
    for line in wrong:
        print(line)


if __name__ == "__main__":
    main()
