#!/usr/bin/env python3
"""One PDF per Type 1 font file given: the font embedded whole (FontFile with its three
lengths), no /Encoding, so the page's codes go through the font's own encoding, and every code
from 32 to 255 shown. For bench/type1_to_cff.sh.

    make_type1_pdfs.py OUT_DIR FONT.t1|FONT.pfb ...
"""
import os
import re
import sys


def read_program(path):
    """The program as a PDF embeds it and its cleartext and encrypted lengths."""
    data = open(path, 'rb').read()
    if data[0] == 0x80:  # PFB: segments of cleartext, binary, trailer
        segments, at = [], 0
        while at + 6 <= len(data) and data[at] == 0x80 and data[at + 1] in (1, 2):
            length = int.from_bytes(data[at + 2:at + 6], 'little')
            segments.append(data[at + 6:at + 6 + length])
            at += 6 + length
        return b''.join(segments), len(segments[0]), len(segments[1])
    cleartext = data.index(b'eexec') + 6
    trailer, zeros = data.rfind(b'cleartomark'), 0
    while zeros < 512:
        trailer -= 1
        zeros += data[trailer - 1:trailer] == b'0'
    return data, cleartext, trailer - cleartext


def write_pdf(font_path, out_path):
    program, cleartext, encrypted = read_program(font_path)
    name = re.search(rb'/FontName\s*/([^\s/]+)', program).group(1).decode()
    lines = []
    for row in range(32, 256, 16):
        codes = ''.join('\\%03o' % code for code in range(row, row + 16))
        lines.append('BT /F1 20 Tf 30 %d Td (%s) Tj ET' % (800 - (row - 32) * 2, codes))
    content = '\n'.join(lines).encode()
    widths = ' '.join(['500'] * 256)
    objects = [
        b'<< /Type /Catalog /Pages 2 0 R >>',
        b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
        b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R '
        b'/Resources << /Font << /F1 5 0 R >> >> >>',
        b'<< /Length %d >>\nstream\n' % len(content) + content + b'\nendstream',
        ('<< /Type /Font /Subtype /Type1 /BaseFont /%s /FirstChar 0 /LastChar 255 /Widths [%s] '
         '/FontDescriptor 6 0 R >>' % (name, widths)).encode(),
        ('<< /Type /FontDescriptor /FontName /%s /Flags 4 /FontBBox [-200 -300 1200 1000] /ItalicAngle 0 '
         '/Ascent 750 /Descent -250 /CapHeight 700 /StemV 80 /FontFile 7 0 R >>' % name).encode(),
        b'<< /Length %d /Length1 %d /Length2 %d /Length3 %d >>\nstream\n'
        % (len(program), cleartext, encrypted, len(program) - cleartext - encrypted) + program + b'\nendstream',
    ]
    pdf, offsets = b'%PDF-1.4\n', []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += b'%d 0 obj\n' % number + body + b'\nendobj\n'
    xref = len(pdf)
    pdf += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
    pdf += b''.join(b'%010d 00000 n \n' % offset for offset in offsets)
    pdf += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, xref)
    open(out_path, 'wb').write(pdf)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for path in sys.argv[2:]:
        write_pdf(path, os.path.join(out_dir, os.path.basename(path).rsplit('.', 1)[0] + '.pdf'))


if __name__ == '__main__':
    main()
