#!/usr/bin/env python3
"""Makes the invoices whose labels cannot be read (see README.md here) from real invoices.

Usage: tests/invoice/data/unmapped/make_unmapped.py

Each output is a real invoice of tests/invoice/data/real whose labels' fonts lose their Unicode
map; the values' fonts keep theirs. An embedded font loses its /ToUnicode. A font that is not
embedded and maps its codes through a CMap of Unicode values (UniGB-UCS2-H) is made to take its
codes as glyph numbers of no character collection (Identity-H, ordering Identity), as a font
subset without a map does. Needs qpdf and fix-qdf (Debian package qpdf).
"""
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = os.path.join(HERE, "..", "real")

# output, real invoice, the base font names of its labels' fonts
FIXTURES = [
    ("vat_toll_1_unmapped.pdf", "vat_toll_1.pdf", ["DYORPA+KaiTi_GB2312"]),
    # the older form with a QR code; its labels' fonts are not embedded
    ("vat_pt_1_unmapped.pdf", "vat_pt_1.pdf", ["KaiTi_GB2312", "SimSun"]),
    # the older form whose item has a discount line under it and its tax rate set close beside its
    # amount: the amount is the first line's own, not the QR code's sum
    ("vat_pt_blank_2_unmapped.pdf", "vat_pt_blank_2.pdf", ["KaiTi_GB2312", "SimSun"]),
    # Shenzhen's own form: its password area in hexadecimal, its side labels one character a row
    ("vat_sz_2_unmapped.pdf", "vat_sz_2.pdf", ["YEYMZI+FZKTJW--GB1-0"]),
    ("fd_pt_fuel_1_unmapped.pdf", "fd_pt_fuel_1.pdf", ["AEWMEC+KaiTi"]),
    # the first line followed by its discount line: the amount is the first line's own
    ("fd_pt_fuel_disc_1_unmapped.pdf", "fd_pt_fuel_disc_1.pdf", ["AEWMEC+KaiTi"]),
    # printed again to PDF: its labels' subset numbers the glyphs from 0x21 on ("! \"# $")
    ("fd_zy_print_1_unmapped.pdf", "fd_zy_print_1.pdf", ["ZRBIYV+KaiTi"]),
    # every Chinese character unmapped, labels and values alike; the tax ids and the amounts
    # of the "合计" and total rows keep theirs (CourierNewPSMT), as on an invoice saved again
    ("vat_pt_1_cjk_unreadable.pdf", "vat_pt_1.pdf", ["KaiTi_GB2312", "SimSun", "STSong-Light-UniGB-UCS2-H"]),
    # the same of the fully digital form printed again: only the tax ids keep their map
    ("fd_zy_print_1_cjk_unreadable.pdf", "fd_zy_print_1.pdf", ["ZRBIYV+KaiTi", "STSong-Light-UniGB-UCS2-H", "MDVXEZ+STKaitiSC-Bold"]),
]


def font_dict(base_font):
    """A pattern of the QDF dictionary lines of the font named base_font, up to an entry."""
    return rb"(<<\n  /BaseFont /" + re.escape(base_font.encode()) + rb"\n(?:  [^\n]*\n)*?)"


def strip_to_unicode(qdf, base_font):
    """The QDF text without the /ToUnicode entry of the font named base_font."""
    stripped, count = re.subn(font_dict(base_font) + rb"  /ToUnicode \d+ 0 R\n", rb"\1", qdf)
    if count == 0:
        raise SystemExit(f"no /ToUnicode of {base_font}")
    return stripped


def unmap_ucs2(qdf, base_font):
    """The QDF text with the Type0 font named base_font reading its codes as bare glyph numbers."""
    qdf, count = re.subn(font_dict(base_font) + rb"  /Encoding /UniGB-UCS2-H\n", rb"\1  /Encoding /Identity-H\n", qdf)
    if count == 0:
        raise SystemExit(f"{base_font} has no UniGB-UCS2-H encoding")
    # The descendant font is named without the CMap's suffix where the Type0 font carries it;
    # its character collection is an object of its own or written inline.
    descendant_name = base_font.removesuffix("-UniGB-UCS2-H")
    descendant = re.search(font_dict(descendant_name) + rb"  /CIDSystemInfo (\d+) 0 R\n", qdf)
    if descendant:
        info = b"\n" + descendant.group(2) + b" 0 obj\n<<\n  /Ordering "
        return qdf.replace(info + b"(GB1)", info + b"(Identity)")
    inline = font_dict(descendant_name) + rb"(  /CIDSystemInfo <<\n    /Ordering )\(GB1\)"
    qdf, count = re.subn(inline, rb"\1\2(Identity)", qdf)
    if count == 0:
        raise SystemExit(f"no character collection of {descendant_name}")
    return qdf


def unmap(qdf, base_font):
    if re.search(font_dict(base_font) + rb"  /ToUnicode \d+ 0 R\n", qdf):
        return strip_to_unicode(qdf, base_font)
    return unmap_ucs2(qdf, base_font)


def main():
    with tempfile.TemporaryDirectory() as scratch:
        for output, source, base_fonts in FIXTURES:
            qdf = os.path.join(scratch, "in.qdf")
            edited = os.path.join(scratch, "edited.qdf")
            fixed = os.path.join(scratch, "fixed.qdf")
            # qpdf warns about some real files' object counts; the output is still whole.
            subprocess.run(["qpdf", "--qdf", "--object-streams=disable", os.path.join(REAL, source), qdf])
            with open(qdf, "rb") as handle:
                text = handle.read()
            for base_font in base_fonts:
                text = unmap(text, base_font)
            with open(edited, "wb") as handle:
                handle.write(text)
            with open(fixed, "wb") as handle:
                subprocess.run(["fix-qdf", edited], stdout=handle, check=True)
            subprocess.run(["qpdf", "--deterministic-id", fixed, os.path.join(HERE, output)], check=True)


if __name__ == "__main__":
    main()
