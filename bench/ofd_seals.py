#!/usr/bin/env python3
"""Whether the seals of real OFD packages are drawn in their PDFs, as Poppler shows them.

For every package of the folder that has signatures, each stamp (Signatures.xml -> Signature.xml
-> SignedInfo/StampAnnot: PageRef, Boundary) is looked up on its page of the PDF that
bench/ofd_corpus.sh wrote (WORK/<package>.pdf), the page is rendered by pdftoppm at 72 dpi and
the share of red pixels inside the stamp's boundary is printed (a seal's ink is red; the page's
own text is black).

    bench/ofd_seals.py OFD_FOLDER WORK

Needs poppler-utils; standard Python only.
"""
import os
import posixpath
import re
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET


def local(tag):
    return tag.rsplit('}', 1)[-1]


def children(node, name):
    return [c for c in node if local(c.tag) == name]


def child(node, name):
    found = children(node, name)
    return found[0] if found else None


def resolve(folder, location):
    if location.startswith('/'):
        return location.lstrip('/')
    return posixpath.normpath(posixpath.join(folder, location)) if folder else location


def read_xml(archive, name):
    names = {n.lower(): n for n in archive.namelist()}
    real = names.get(name.lower())
    return ET.fromstring(archive.read(real)) if real else None


def stamps(path):
    """(page index, x, y, width, height in mm) of every stamp of the package."""
    archive = zipfile.ZipFile(path)
    body = child(read_xml(archive, 'OFD.xml'), 'DocBody')
    signatures = child(body, 'Signatures')
    if signatures is None:
        return []
    doc_location = resolve('', child(body, 'DocRoot').text.strip())
    document = read_xml(archive, doc_location)
    pages = [p.get('ID') for p in children(child(document, 'Pages'), 'Page')]
    list_location = resolve('', signatures.text.strip())
    listed = read_xml(archive, list_location)
    found = []
    for entry in children(listed, 'Signature') if listed is not None else []:
        location = resolve(posixpath.dirname(list_location), entry.get('BaseLoc'))
        signature = read_xml(archive, location)
        if signature is None:
            continue
        for stamp in children(child(signature, 'SignedInfo'), 'StampAnnot'):
            box = [float(v) for v in stamp.get('Boundary').split()]
            if stamp.get('PageRef') in pages:
                found.append((pages.index(stamp.get('PageRef')), *box))
    return found


def red_share(pdf, page, box):
    with tempfile.TemporaryDirectory() as work:
        base = os.path.join(work, 'page')
        subprocess.run(['pdftoppm', '-r', '72', '-f', str(page + 1), '-l', str(page + 1), '-singlefile', pdf, base],
                       check=True, capture_output=True)
        data = open(base + '.ppm', 'rb').read()
    match = re.match(rb'P6\s+(\d+)\s+(\d+)\s+255\s', data)
    width, height = int(match.group(1)), int(match.group(2))
    pixels = data[match.end():]
    scale = 72 / 25.4
    x0, y0 = int(box[0] * scale), int(box[1] * scale)
    x1, y1 = min(width, int((box[0] + box[2]) * scale)), min(height, int((box[1] + box[3]) * scale))
    red = total = 0
    for y in range(max(0, y0), y1):
        for x in range(max(0, x0), x1):
            r, g, b = pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]
            total += 1
            red += r > 150 and g < 120 and b < 120
    return red / max(1, total)


def main():
    folder, work = sys.argv[1], sys.argv[2]
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.ofd'):
            continue
        try:
            placed = stamps(os.path.join(folder, name))
        except Exception as error:  # a package this script cannot read is said, not hidden
            print(f'{name}\tunreadable: {error}')
            continue
        if not placed:
            continue
        pdf = os.path.join(work, name + '.pdf')
        shares = ['%.2f' % red_share(pdf, page, box) for page, *box in placed]
        print(f'{name}\tstamps={len(placed)}\tred share in each: {" ".join(shares)}')


if __name__ == '__main__':
    main()
