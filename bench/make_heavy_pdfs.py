#!/usr/bin/env python3
"""Writes two pages whose work MuPDF cannot interrupt inside one drawing call, for measuring how
well the page bound holds (docs/benchmarks.md):

    make_heavy_pdfs.py OUTDIR [SEGMENTS]

    long-path.pdf     one page filled by one path of SEGMENTS line segments (100,000 unless
                      given), each across the page's height (a zigzag of 200 repeated in place):
                      one fill of tens of seconds
    jbig2-slow.pdf    a JBIG2 image of under a kilobyte whose own page is 32,768 x 32,768
                      pixels (128 MiB, within the memory bound): seconds of decoding in one call

Nothing here is committed: the script makes the files when the user runs it.
"""
import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_hostile_pdfs as hostile  # noqa: E402


def long_path(segments, zigzag=200):
    # One zigzag of 200 segments, 3 points apart, drawn again and again in the same place: the
    # picture is that of one zigzag, the work that of every segment.
    parts = [b"0 g"]
    done = 0
    while done < segments:
        parts.append(b"10 10 m")
        for i in range(1, zigzag + 1):
            if done == segments:
                break
            parts.append(b"%.2f %d l" % (10 + 592.0 * i / zigzag, 782 if i % 2 == 1 else 10))
            done += 1
    parts.append(b"f")
    content = zlib.compress(b"\n".join(parts), 9)
    return hostile.build_pdf([
        hostile.CATALOG, hostile.ONE_PAGE_TREE,
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        hostile.stream(b"<< /Length %d /Filter /FlateDecode >>" % len(content), content),
    ])


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    segments = int(sys.argv[2]) if len(sys.argv) == 3 else 100000
    os.makedirs(folder, exist_ok=True)
    files = {"long-path.pdf": long_path(segments), "jbig2-slow.pdf": hostile.jbig2_bomb(32768)}
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
