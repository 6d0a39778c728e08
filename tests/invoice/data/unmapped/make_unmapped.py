#!/usr/bin/env python3
"""Makes the invoices whose labels cannot be read (see README.md here) from real invoices.

Usage: tests/invoice/data/unmapped/make_unmapped.py

Each output is a real invoice of tests/invoice/data/real with the Unicode map (/ToUnicode) of
the font its labels are printed in taken away; the values' fonts keep theirs. Needs qpdf and
fix-qdf (Debian package qpdf).
"""
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = os.path.join(HERE, "..", "real")

# output, real invoice, the base font name of its labels' font
FIXTURES = [
    ("vat_toll_1_unmapped.pdf", "vat_toll_1.pdf", "DYORPA+KaiTi_GB2312"),
    ("fd_pt_fuel_1_unmapped.pdf", "fd_pt_fuel_1.pdf", "AEWMEC+KaiTi"),
    # printed again to PDF: its labels' subset numbers the glyphs from 0x21 on ("! \"# $")
    ("fd_zy_print_1_unmapped.pdf", "fd_zy_print_1.pdf", "ZRBIYV+KaiTi"),
]


def strip_to_unicode(qdf, base_font):
    """The QDF text without the /ToUnicode entry of the Type0 font named base_font."""
    pattern = re.compile(rb"(<<\n  /BaseFont /" + re.escape(base_font.encode()) +
                         rb"\n(?:  [^\n]*\n)*?)  /ToUnicode \d+ 0 R\n")
    stripped, count = pattern.subn(rb"\1", qdf)
    if count == 0:
        raise SystemExit(f"no /ToUnicode of {base_font}")
    return stripped


def main():
    with tempfile.TemporaryDirectory() as scratch:
        for output, source, base_font in FIXTURES:
            qdf = os.path.join(scratch, "in.qdf")
            edited = os.path.join(scratch, "edited.qdf")
            fixed = os.path.join(scratch, "fixed.qdf")
            # qpdf warns about some real files' object counts; the output is still whole.
            subprocess.run(["qpdf", "--qdf", "--object-streams=disable", os.path.join(REAL, source), qdf])
            with open(qdf, "rb") as handle:
                text = strip_to_unicode(handle.read(), base_font)
            with open(edited, "wb") as handle:
                handle.write(text)
            with open(fixed, "wb") as handle:
                subprocess.run(["fix-qdf", edited], stdout=handle, check=True)
            subprocess.run(["qpdf", "--deterministic-id", fixed, os.path.join(HERE, output)], check=True)


if __name__ == "__main__":
    main()
