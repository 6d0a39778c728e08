#!/usr/bin/env python3
"""Writes the benchmark books: text-heavy PDF pages of varied words, rules and a figure.

    make_bench_pdfs.py OUTDIR [PAGES...] [photo]      (default pages: 20 300 2000)

Each file is OUTDIR/book-<pages>.pdf: A4 pages, 46 justified-looking lines of body text in
Times-Roman with a Helvetica-Bold heading, a page number, a thin rule, and on every fifth page a
small vector figure. Content streams are deflated. The text is pseudo-random but fixed (seeded).

"scan" writes OUTDIR/scan-50.pdf: 50 A4 pages, each one 1654 x 2339 RGB JPEG (200 pixels per
inch, quality 85: a textured picture with dark bands of "text", different on every page) drawn
over the whole page, as a scanner writes them. It needs cjpeg too.

"fonts" writes OUTDIR/book-fonts-300.pdf: the 300-page book with its two fonts embedded whole as
TrueType (DejaVu Serif for the text, DejaVu Sans Bold for the headings; fonts-dejavu-core), as a
word processor that does not subset writes them.

"photo" writes OUTDIR/photo.pdf: one A4 page filled by a 3000 x 4000 RGB JPEG (quality 85, a
textured synthetic picture) under a caption line. It needs cjpeg (Debian libjpeg-turbo-progs).
"""
import random
import struct
import subprocess
import sys
import zlib

DEJAVU = "/usr/share/fonts/truetype/dejavu/"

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


def truetype_widths(data, first=32, last=126):
    """The advance widths (per 1000 units of the em) of the characters first..last, read from the
    font's hmtx through its Unicode cmap (format 4)."""
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = data[offset:offset + length]
    em = struct.unpack(">H", tables[b"head"][18:20])[0]
    metrics = struct.unpack(">H", tables[b"hhea"][34:36])[0]
    cmap = tables[b"cmap"]
    sub = None
    for i in range(struct.unpack(">H", cmap[2:4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        if (platform, encoding) == (3, 1) and struct.unpack(">H", cmap[offset:offset + 2])[0] == 4:
            sub = cmap[offset:]
    segments = struct.unpack(">H", sub[6:8])[0] // 2
    ends = struct.unpack(">%dH" % segments, sub[14:14 + 2 * segments])
    base = 16 + 2 * segments
    starts = struct.unpack(">%dH" % segments, sub[base:base + 2 * segments])
    deltas = struct.unpack(">%dh" % segments, sub[base + 2 * segments:base + 4 * segments])
    range_base = base + 4 * segments
    offsets = struct.unpack(">%dH" % segments, sub[range_base:range_base + 2 * segments])

    def glyph(c):
        for i in range(segments):
            if starts[i] <= c <= ends[i]:
                if offsets[i] == 0:
                    return (c + deltas[i]) & 0xFFFF
                at = range_base + 2 * i + offsets[i] + 2 * (c - starts[i])
                g = struct.unpack(">H", sub[at:at + 2])[0]
                return (g + deltas[i]) & 0xFFFF if g else 0
        return 0

    def advance(g):
        g = min(g, metrics - 1)
        return struct.unpack(">H", tables[b"hmtx"][4 * g:4 * g + 2])[0]

    return [advance(glyph(c)) * 1000 // em for c in range(first, last + 1)]


def embedded_font(objects, font_number, number, name, file_name):
    """A simple TrueType font (object font_number) with the whole face as its program: objects
    number (descriptor) and number + 1 (FontFile2)."""
    data = open(DEJAVU + file_name, "rb").read()
    widths = " ".join(str(w) for w in truetype_widths(data))
    objects[font_number] = (b"<< /Type /Font /Subtype /TrueType /BaseFont /%s /FirstChar 32 /LastChar 126 "
                            b"/Widths [%s] /Encoding /WinAnsiEncoding /FontDescriptor %d 0 R >>"
                            % (name.encode(), widths.encode(), number))
    objects[number] = (b"<< /Type /FontDescriptor /FontName /%s /Flags 32 /FontBBox [-1000 -400 2000 1200] "
                       b"/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 %d 0 R >>"
                       % (name.encode(), number + 1))
    packed = zlib.compress(data, 9)
    objects[number + 1] = (b"<< /Length1 %d /Length %d /Filter /FlateDecode >>\nstream\n" % (len(data), len(packed)) +
                           packed + b"\nendstream")


def write_fonts_book(path):
    write_book(path, 300, embed=True)


def write_book(path, pages, embed=False):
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
    if embed:
        embedded_font(objects, 3, next_number, "DejaVuSerif", "DejaVuSerif.ttf")
        embedded_font(objects, 4, next_number + 2, "DejaVuSans-Bold", "DejaVuSans-Bold.ttf")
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


def write_pdf(path, objects):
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


def photo_pixels(width, height):
    """A binary PPM of smooth colour gradients with a fine texture, as detailed as a photograph."""
    rng = random.Random(3000)
    rows = []
    for r in range(64):
        row = bytearray(width * 3)
        for x in range(width):
            noise = rng.randrange(24)
            row[3 * x] = (x * 255 // width + noise) % 256
            row[3 * x + 1] = (r * 4 + noise * 2) % 256
            row[3 * x + 2] = (255 - x * 255 // width + noise) % 256
        rows.append(bytes(row * 2))
    out = [b"P6\n%d %d\n255\n" % (width, height)]
    for y in range(height):
        shift = 3 * ((y * 37) % width)
        out.append(rows[(y * 7 + y // 13) % 64][shift:shift + width * 3])
    return b"".join(out)


def write_photo(path, width=3000, height=4000):
    jpeg = subprocess.run(["cjpeg", "-quality", "85"], input=photo_pixels(width, height),
                          stdout=subprocess.PIPE, check=True).stdout
    content = (b"q 535 0 0 713 30 90 cm /Im1 Do Q\n"
               b"BT /F1 12 Tf 30 60 Td (A page filled by one photograph, 3000 x 4000 pixels.) Tj ET")
    write_pdf(path, {
        1: b"<< /Type /Catalog /Pages 2 0 R >>",
        2: b"<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        3: (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
            b"/Resources << /XObject << /Im1 5 0 R >> /Font << /F1 6 0 R >> >> >>"),
        4: b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        5: (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
            b"/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" % (width, height, len(jpeg)) +
            jpeg + b"\nendstream"),
        6: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    })


def scan_pixels(width, height, page):
    """A scanned page: photo_pixels' texture, moved for each page, with dark bands of "text"."""
    pixels = bytearray(photo_pixels(width, height + page))
    header = b"P6\n%d %d\n255\n" % (width, height + page)
    body = pixels[len(header) + page * width * 3:]
    rng = random.Random(page)
    for line in range(60):
        y0 = 120 + line * 35
        if y0 + 12 >= height:
            break
        x = 150
        while x < width - 200:
            word = rng.randrange(40, 160)
            for y in range(y0, y0 + 12):
                start = (y * width + x) * 3
                body[start:start + word * 3] = bytes(word * 3)
            x += word + 20
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(body)


def write_scan(path, pages=50, width=1654, height=2339):
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>"}
    kids = []
    for n in range(pages):
        jpeg = subprocess.run(["cjpeg", "-quality", "85"], input=scan_pixels(width, height, n),
                              stdout=subprocess.PIPE, check=True).stdout
        page, content, image = 3 + 3 * n, 4 + 3 * n, 5 + 3 * n
        kids.append(page)
        draw = b"q 595 0 0 842 0 0 cm /Im1 Do Q"
        objects[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                         b"/Resources << /XObject << /Im1 %d 0 R >> >> >>" % (content, image))
        objects[content] = b"<< /Length %d >>\nstream\n" % len(draw) + draw + b"\nendstream"
        objects[image] = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                          b"/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n"
                          % (width, height, len(jpeg)) + jpeg + b"\nendstream")
    objects[2] = (b"<< /Type /Pages /Count %d /Kids [" % pages + b" ".join(b"%d 0 R" % k for k in kids) + b"] >>")
    write_pdf(path, objects)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for name, file_name, write in (("scan", "scan-50", write_scan), ("photo", "photo", write_photo),
                                   ("fonts", "book-fonts-300", write_fonts_book)):
        if name in sys.argv[2:]:
            path = "%s/%s.pdf" % (sys.argv[1], file_name)
            write(path)
            print(path)
            sys.argv.remove(name)
            if len(sys.argv) == 2:
                return
    counts = [int(a) for a in sys.argv[2:]] or [20, 300, 2000]
    for pages in counts:
        path = "%s/book-%d.pdf" % (sys.argv[1], pages)
        write_book(path, pages)
        print(path)


if __name__ == "__main__":
    main()
