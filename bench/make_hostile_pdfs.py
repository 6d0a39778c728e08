#!/usr/bin/env python3
"""Writes a folder of hostile PDF files for orvend-bench to finish within its bounds.

    make_hostile_pdfs.py OUTDIR

    huge-count.pdf    a few hundred bytes whose page tree declares 1,410,065,407 pages and holds one
    jbig2-bomb.pdf    one page showing a JBIG2 image of 65,535 x 65,535 pixels in under 100 bytes
                      (a gigabyte of memory and half a minute for MuPDF when unbounded)
    flate-bomb.pdf    one page showing a 32,768 x 32,768 image whose twice-deflated data (a few
                      kilobytes) inflates to a gigabyte
    giant-image.pdf   one page showing a 58,000 x 58,000 RGB image (10 GB of samples) in about 120 KB of
                      twice-deflated data: too large for the optimiser to scale, all of it for a
                      writer that re-deflates every stream
    forms-bomb.pdf    a pathological page: forms drawing forms ten times, nine deep (10^9 fills)
    truncated.pdf     a 40-page book cut off in the middle of its page contents
    sparse-8g.pdf     8 GiB beginning with "%PDF-1.7" and nothing else (sparse: made with
                      truncate, it takes no disk space); MuPDF tries to repair it byte by byte

Nothing here is committed: the script makes the files when the test or the user runs it.
"""
import os
import struct
import sys
import zlib


def build_pdf(objects, trailer_extra=b""):
    """A PDF from object bodies (object i + 1 is objects[i]) with a correct cross-reference."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += (b"trailer\n<< /Size %d /Root 1 0 R %s>>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objects) + 1, trailer_extra, xref))
    return bytes(out)


def stream(dictionary, data):
    return dictionary + b"\nstream\n" + data + b"\nendstream"


CATALOG = b"<< /Type /Catalog /Pages 2 0 R >>"
ONE_PAGE_TREE = b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>"


def image_page(image_dictionary, image_data):
    content = b"q 600 0 0 780 6 6 cm /Im0 Do Q"
    return build_pdf([
        CATALOG, ONE_PAGE_TREE,
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
        b"/Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
        stream(b"<< /Length %d >>" % len(content), content),
        stream(image_dictionary + b" /Length %d >>" % len(image_data), image_data),
    ])


def huge_count():
    return build_pdf([
        CATALOG,
        b"<< /Type /Pages /Kids [3 0 R] /Count 1410065407 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    ])


def jbig2_segment(number, kind, data):
    # Segment header: number, type (page association in one byte), no referred-to segments,
    # page 1, data length.
    return struct.pack(">IBBBI", number, kind, 0, 1, len(data)) + data


def jbig2_bomb(side=65535):
    page_info = struct.pack(">IIIIBH", side, side, 0, 0, 0, 0)
    # An immediate generic region the size of the page: template 0 with typical prediction and
    # the usual adaptive pixels, followed by a few bytes of arithmetic-coded data.
    region = (struct.pack(">IIIIB", side, side, 0, 0, 0) + bytes([0x08, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE]) +
              bytes(8))
    data = jbig2_segment(0, 48, page_info) + jbig2_segment(1, 38, region) + jbig2_segment(2, 49, b"")
    return image_page(b"<< /Type /XObject /Subtype /Image /Width 1000 /Height 1000 /BitsPerComponent 1 "
                      b"/ColorSpace /DeviceGray /Filter /JBIG2Decode", data)


class BitWriter:
    """Deflate's bit order: least significant bit first; Huffman codes are given reversed."""

    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def bits(self, value, count):
        self.value |= value << self.count
        self.count += count
        while self.count >= 8:
            self.out.append(self.value & 0xFF)
            self.value >>= 8
            self.count -= 8

    def code(self, code, length):  # a Huffman code, most significant bit first
        self.bits(int(format(code, "0%db" % length)[::-1], 2), length)

    def flush(self):
        if self.count:
            self.out.append(self.value & 0xFF)
        self.value = self.count = 0
        return bytes(self.out)


def deflated_zeros(length):
    """zlib data of `length` zero bytes, built directly: one fixed-Huffman block of a literal 0
    and then copies of 258 bytes at distance 1 (13 bits each). After the first copy the stream
    is byte-aligned every 8 copies (13 bytes), so the middle is one 13-byte pattern repeated."""
    copies, rest = divmod(length - 1, 258)
    head = BitWriter()
    head.bits(1, 1)  # last block
    head.bits(1, 2)  # fixed Huffman codes
    head.code(0x30, 8)  # literal 0
    pair = lambda writer: (writer.code(0xC5, 8), writer.bits(0, 5))  # length 258, distance 1
    body, tail_copies, tail = b"", 0, head
    if copies > 0:
        pair(head)  # 24 bits: byte-aligned from here on
        period = BitWriter()
        for _ in range(8):
            pair(period)
        period_count, tail_copies = divmod(copies - 1, 8)
        body = period.flush() * period_count
        tail = BitWriter()
    for _ in range(tail_copies):
        pair(tail)
    for _ in range(rest):
        tail.code(0x30, 8)
    tail.code(0, 7)  # end of block
    adler = ((length % 65521) << 16) | 1
    if tail is head:
        return b"\x78\x01" + head.flush() + struct.pack(">I", adler)
    return b"\x78\x01" + head.flush() + body + tail.flush() + struct.pack(">I", adler)


def flate_bomb(side=32768):
    inner = deflated_zeros(side * side)
    outer = zlib.compress(inner, 9)
    return image_page(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent 8 "
                      b"/ColorSpace /DeviceGray /Filter [/FlateDecode /FlateDecode] /DecodeParms [null null]"
                      % (side, side), outer)


def giant_image(side=58000):
    inner = deflated_zeros(side * side * 3)
    outer = zlib.compress(inner, 9)
    return image_page(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /BitsPerComponent 8 "
                      b"/ColorSpace /DeviceRGB /Filter [/FlateDecode /FlateDecode] /DecodeParms [null null]"
                      % (side, side), outer)


def forms_bomb(levels=9, copies=10):
    objects = [CATALOG, ONE_PAGE_TREE,
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
               b"/Resources << /XObject << /F 5 0 R >> >> /Contents 4 0 R >>",
               stream(b"<< /Length 5 >>", b"/F Do")]
    for level in range(levels):
        if level < levels - 1:
            body = b"/F Do " * copies
            resources = b"/Resources << /XObject << /F %d 0 R >> >>" % (6 + level)
        else:
            body = b"0 0 1 1 re f"
            resources = b""
        objects.append(stream(b"<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] %s /Length %d >>"
                              % (resources, len(body)), body))
    return build_pdf(objects)


def truncated_book(pages=40):
    objects = [CATALOG, None]
    kids = []
    for n in range(pages):
        text = b"BT /F1 12 Tf 72 720 Td (Page %d of a book cut short) Tj ET\n" % (n + 1)
        data = zlib.compress(text * 40)
        kids.append(len(objects) + 1)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                       b"/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> "
                       b"/Contents %d 0 R >>" % (len(objects) + 2))
        objects.append(stream(b"<< /Length %d /Filter /FlateDecode >>" % len(data), data))
    objects[1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, b" ".join(b"%d 0 R" % k for k in kids))
    whole = build_pdf(objects)
    # Cut in the middle of a content stream just past half way: repair finds the objects before
    # the cut, the pages after it have no content.
    cut = whole.index(b"stream\n", len(whole) // 2) + 20
    return whole[:cut]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        "huge-count.pdf": huge_count(),
        "jbig2-bomb.pdf": jbig2_bomb(),
        "flate-bomb.pdf": flate_bomb(),
        "giant-image.pdf": giant_image(),
        "forms-bomb.pdf": forms_bomb(),
        "truncated.pdf": truncated_book(),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    sparse = os.path.join(folder, "sparse-8g.pdf")
    with open(sparse, "wb") as f:
        f.write(b"%PDF-1.7\n")
        f.truncate(8 << 30)
    for name in sorted(list(files) + ["sparse-8g.pdf"]):
        path = os.path.join(folder, name)
        print("%s %d bytes (%d on disk)" % (path, os.path.getsize(path), os.stat(path).st_blocks * 512))


if __name__ == "__main__":
    main()
