#!/usr/bin/env python3
"""Amounts and percentages in PDF to Excel: how LibreOffice reads the cells of real statements.

    bench/excel_amounts.py ORVEND_SERVICE WORK FILE.pdf...

Each PDF goes through the service's own converter (`orvend-service convert pdf-to-excel ...`),
LibreOffice writes the workbook as flat OpenDocument, and every cell is counted by the value type
LibreOffice gives it. "signed text" counts text cells that read as an amount with a currency sign
or as a percentage ("$123", "1,234 ¥", "(1,234) €", "-12%"), which no sum takes. Run it with two
builds of the service to compare them. Standard Python only; needs LibreOffice.
"""
import collections
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

OFFICE = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
TEXT = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
TABLE = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
SIGNED = re.compile(r'^\(?-?\s*[$€£¥￥]?\s*-?\(?[0-9][0-9,]*(\.[0-9]+)?\)?\s*[$€£¥￥%]?\)?$')


def signed_text(text):
    text = text.strip()
    return bool(SIGNED.match(text)) and any(sign in text for sign in '$€£¥￥%')


def count(fods):
    counts = collections.Counter()
    for cell in ET.parse(fods).iter(TABLE + 'table-cell'):
        kind = cell.get(OFFICE + 'value-type')
        if not kind:
            continue
        counts[kind] += 1
        if kind == 'string':
            text = ''.join(''.join(p.itertext()) for p in cell.iter(TEXT + 'p'))
            counts['signed text'] += signed_text(text)
    return counts


def main():
    service, work, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    print('| file | currency | percentage | float | string | signed text |')
    print('|---|---|---|---|---|---|')
    for pdf in files:
        base = os.path.splitext(os.path.basename(pdf))[0]
        book = os.path.join(work, base + '.xlsx')
        subprocess.run([service, 'convert', 'pdf-to-excel', pdf, 'pdf', book, '', '0', '1'], check=True,
                       capture_output=True, timeout=900)
        subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.abspath(work) + '/profile', '--headless',
                        '--norestore', '--convert-to', 'fods', '--outdir', work, book], check=True, capture_output=True,
                       timeout=300, env=dict(os.environ, HOME=os.path.abspath(work)))
        c = count(os.path.join(work, base + '.fods'))
        print(f"| {base} | {c['currency']} | {c['percentage']} | {c['float']} | {c['string']} | {c['signed text']} |")


if __name__ == '__main__':
    main()
