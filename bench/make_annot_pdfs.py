#!/usr/bin/env python3
"""Writes annotated test files for `orvend-bench --png` and for comparing with `mutool draw`.

    make_annot_pdfs.py OUTDIR [PAGES]      (default pages: 50)

OUTDIR/annots-<pages>.pdf: pages of 360 x 270 points (480 x 360 pixels at 96 dpi), each with
three lines of text and one annotation of every kind MuPDF draws, none of them with an appearance
stream: a note with an open popup, a link with a red dashed border, free text, a line with an
arrow, a square, a translucent circle, a polygon, a polyline with endings, two ink strokes, the
four text markups, a caret, a stamp and a file attachment, plus a hidden and a no-view square that
must stay undrawn. Every page moves its shapes a little so that no two pages look the same.
"""
import sys

TEXT = ("BT /F1 14 Tf 20 200 Td (Highlighted words) Tj 0 -30 Td (Underlined words) Tj "
        "0 -30 Td (Squiggly and struck) Tj ET")


def nums(*values):
    return " ".join("%g" % v for v in values)


def page_annotations(page_obj, first, dx):
    """The annotation dictionaries of one page; the note's popup refers to the next number."""
    common = "/Type /Annot /F 4 /P %d 0 R " % page_obj
    note, popup = first, first + 1
    return [
        common + "/Subtype /Text /Rect [10 230 30 250] /C [1 1 0] /Name /Comment /Popup %d 0 R" % popup,
        "/Type /Annot /Subtype /Popup /Rect [160 130 235 175] /Open true /Parent %d 0 R /P %d 0 R" % (note, page_obj),
        common + "/Subtype /Link /Rect [250 230 340 260] /C [1 0 0] /BS << /W 2 /S /D /D [4 2] >> "
                 "/A << /S /URI /URI (https://example.org/) >>",
        common + "/Subtype /FreeText /Rect [240 180 350 215] /Contents (Free text) /DA (0 0 1 rg /Helv 12 Tf)",
        common + "/Subtype /Line /Rect [%s] /L [%s] /LE [/None /ClosedArrow] /C [1 0 0] /IC [0 0 1] /BS << /W 2 >>"
        % (nums(15 + dx, 15, 125 + dx, 65), nums(20 + dx, 20, 120 + dx, 60)),
        common + "/Subtype /Square /Rect [%s] /C [0 0 1] /IC [1 1 0] /BS << /W 3 >>" % nums(140 + dx, 20, 200 + dx, 70),
        common + "/Subtype /Circle /Rect [210 20 270 70] /C [0 0.5 0] /CA 0.5 /BS << /W 2 >>",
        common + "/Subtype /Polygon /Rect [279 19 351 71] /Vertices [280 20 350 20 315 70] /C [0 0 0.5] "
                 "/IC [1 0.75 0.75]",
        common + "/Subtype /PolyLine /Rect [15 85 125 125] /Vertices [20 90 70 120 120 90] /C [0.5 0 0] "
                 "/LE [/OpenArrow /Square] /BS << /W 2 >>",
        common + "/Subtype /Ink /Rect [138 88 232 127] /InkList [[140 90 160 120 180 95] [190 90 230 125]] "
                 "/C [0.5 0 0.5] /BS << /W 2 >>",
        common + "/Subtype /Highlight /Rect [20 196 140 212] /QuadPoints [20 212 140 212 20 196 140 196] /C [1 1 0]",
        common + "/Subtype /Underline /Rect [20 166 130 182] /QuadPoints [20 182 130 182 20 166 130 166] "
                 "/C [0 0.5 0]",
        common + "/Subtype /Squiggly /Rect [20 136 80 152] /QuadPoints [20 152 80 152 20 136 80 136] "
                 "/C [0.94 0.21 0.21]",
        common + "/Subtype /StrikeOut /Rect [95 136 150 152] /QuadPoints [95 152 150 152 95 136 150 136] /C [1 0 0]",
        common + "/Subtype /Caret /Rect [300 100 315 115] /C [0.5 0 0.5]",
        common + "/Subtype /Stamp /Rect [200 225 245 262] /Name /Approved /C [0 0.5 0]",
        common + "/Subtype /FileAttachment /Rect [330 180 350 200] /Name /PushPin /C [0 0 1] "
                 "/FS << /Type /Filespec /F (note.txt) >>",
        common.replace("/F 4", "/F 6") + "/Subtype /Square /Rect [240 120 280 160] /C [1 0 0] /BS << /W 4 >>",
        common.replace("/F 4", "/F 36") + "/Subtype /Square /Rect [290 120 330 160] /C [1 0 0] /BS << /W 4 >>",
    ]


def write(path, pages):
    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>",
               3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               4: "<< /Length %d >>\nstream\n%s\nendstream" % (len(TEXT), TEXT)}
    kids = []
    number = 5
    for i in range(pages):
        page_obj = number
        annots = page_annotations(page_obj, page_obj + 1, (i % 10) * 2)
        refs = " ".join("%d 0 R" % (page_obj + 1 + k) for k in range(len(annots)))
        objects[page_obj] = ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 360 270] /Resources "
                             "<< /Font << /F1 3 0 R >> >> /Contents 4 0 R /Annots [%s] >>" % refs)
        for k, annot in enumerate(annots):
            objects[page_obj + 1 + k] = "<< %s >>" % annot
        kids.append("%d 0 R" % page_obj)
        number = page_obj + 1 + len(annots)
    objects[2] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), pages)

    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for n in sorted(objects):
        offsets[n] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (n, objects[n].encode("latin-1"))
    xref = len(out)
    size = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for n in range(1, size):
        out += b"%010d 00000 n \n" % offsets[n]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(path, "wb") as f:
        f.write(out)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    write("%s/annots-%d.pdf" % (sys.argv[1], pages), pages)


if __name__ == "__main__":
    main()
