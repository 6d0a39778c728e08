#!/usr/bin/env python3
"""PDF to Excel against the text of each table cell.

    bench/pdf_to_excel_cells.py build/orvend-service FOLDER [WORK]

FOLDER holds PDFs with the cells a person marked on them, in the ICDAR 2013 table competition's
form (NAME.pdf beside NAME-str.xml: <table><region page=…><cell><content>…</content>). Each PDF is
converted by the service's own converter (`orvend-service convert pdf-to-excel …`, as a task runs
it), every workbook is read back by LibreOffice (each sheet to CSV, cells as shown), and each marked
cell counts as found when one cell of its page's sheet holds exactly its text (white space folded).
Prints one line per file and the totals.
"""
import csv
import glob
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET


def fold(text):
    return re.sub(r"\s+", " ", text).strip()


def marked_cells(xml_path):
    """{page: [cell text, …]} of the marked tables."""
    cells = {}
    for region in ET.parse(xml_path).getroot().iter("region"):
        page = int(region.get("page", "1"))
        for cell in region.iter("cell"):
            content = cell.find("content")
            text = fold(content.text or "") if content is not None else ""
            if text:
                cells.setdefault(page, []).append(text)
    return cells


def sheet_cells(csv_folder, base):
    """{page: set of cell texts} read from LibreOffice's CSV of each sheet."""
    pages = {}
    for path in glob.glob(os.path.join(csv_folder, base + "-Page *.csv")):
        page = int(re.search(r"-Page (\d+)\.csv$", path).group(1))
        with open(path, encoding="utf-8", newline="") as f:
            pages[page] = {fold(c) for row in csv.reader(f) for c in row if fold(c)}
    return pages


def main():
    service, folder = sys.argv[1], sys.argv[2]
    work = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="xlsx-bench-")
    os.makedirs(work, exist_ok=True)
    pdfs = sorted(p for p in glob.glob(os.path.join(folder, "*.pdf")) if os.path.exists(p[:-4] + "-str.xml"))
    started = time.monotonic()
    books = []
    for pdf in pdfs:
        base = os.path.basename(pdf)[:-4]
        out = os.path.join(work, base + ".xlsx")
        done = subprocess.run([service, "convert", "pdf-to-excel", pdf, "pdf", out, "", "0", "1"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            print(f"{base}: conversion failed: {done.stderr.strip()}")
            continue
        books.append(out)
    converted = time.monotonic() - started
    csv_folder = os.path.join(work, "csv")
    os.makedirs(csv_folder, exist_ok=True)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
                    "--norestore", "--convert-to",
                    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1",
                    "--outdir", csv_folder] + books, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    total = found = 0
    for book in books:
        base = os.path.basename(book)[:-5]
        marked = marked_cells(os.path.join(folder, base + "-str.xml"))
        sheets = sheet_cells(csv_folder, base)
        n = sum(len(v) for v in marked.values())
        f = sum(1 for page, texts in marked.items() for t in texts if t in sheets.get(page, set()))
        total += n
        found += f
        print(f"{base}: {f}/{n} cells ({100.0 * f / n if n else 100:.1f} %), {len(sheets)} sheets")
    print(f"all: {found}/{total} marked cells found whole in one cell ({100.0 * found / max(1, total):.1f} %), "
          f"{len(books)}/{len(pdfs)} files converted in {converted:.1f} s")


if __name__ == "__main__":
    main()
