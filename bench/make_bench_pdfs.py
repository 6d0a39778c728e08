#!/usr/bin/env python3
"""Writes the benchmark books: text-heavy PDF pages of varied words, rules and a figure.

    make_bench_pdfs.py OUTDIR [PAGES...]      (default pages: 20 300 2000)

Each file is OUTDIR/book-<pages>.pdf: A4 pages, 46 justified-looking lines of body text in
Times-Roman with a Helvetica-Bold heading, a page number, a thin rule, and on every fifth page a
small vector figure. Content streams are deflated. The text is pseudo-random but fixed (seeded).
"""
import random
import sys
import zlib

WORDS = ("the of and to in is that for it as with was on be by this are from or at an which "
         "document page render engine display list glyph font stream object reader viewer print "
         "annotation matrix bitmap progressive band pause outline bookmark security password "
         "cipher encrypt permission layout zoom scroll thumbnail selection search paragraph").split()


def page_content(rng, number):
    out = ["BT /F2 16 Tf 56 790 Td (Chapter %d, page %d) Tj ET" % (number // 20 + 1, number)]
    out.append("0.5 w 56 780 m 539 780 l S")
    out.append("BT /F1 10.5 Tf 13 TL 56 760 Td")
    for _ in range(46):
        line = []
        while sum(len(w) + 1 for w in line) < 88:
            line.append(rng.choice(WORDS))
        out.append("(%s) '" % " ".join(line))
    out.append("ET")
    if number % 5 == 0:
        out.append("q 0.2 0.4 0.8 rg 380 80 120 60 re f 0.9 0.3 0.1 RG 2 w 380 80 m 500 140 l S Q")
    out.append("BT /F1 9 Tf 290 30 Td (%d) Tj ET" % number)
    return "\n".join(out).encode("latin-1")


def write_book(path, pages):
    rng = random.Random(pages)
    objects = {}  # number -> bytes
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[3] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>"
    objects[4] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"
    kids = []
    next_number = 5
    for n in range(1, pages + 1):
        data = zlib.compress(page_content(rng, n))
        page_number, content_number = next_number, next_number + 1
        next_number += 2
        kids.append(page_number)
        objects[page_number] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                                b"/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents %d 0 R >>"
                                % content_number)
        objects[content_number] = (b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data +
                                   b"\nendstream")
    objects[2] = (b"<< /Type /Pages /Count %d /Kids [" % pages +
                  b" ".join(b"%d 0 R" % k for k in kids) + b"] >>")
    with open(path, "wb") as f:
        f.write(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for number in sorted(objects):
            offsets[number] = f.tell()
            f.write(b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n")
        xref = f.tell()
        size = max(objects) + 1
        f.write(b"xref\n0 %d\n0000000000 65535 f \n" % size)
        for number in range(1, size):
            f.write(b"%010d 00000 n \n" % offsets[number])
        f.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    counts = [int(a) for a in sys.argv[2:]] or [20, 300, 2000]
    for pages in counts:
        path = "%s/book-%d.pdf" % (sys.argv[1], pages)
        write_book(path, pages)
        print(path)


if __name__ == "__main__":
    main()
