#!/usr/bin/env python3
"""PDF to Word on real PDFs, read back by LibreOffice: pages kept, pictures and text in order.

    bench/pdf_to_word_pages.py [--peer PDF2DOCX_FOLDER] build/orvend-service WORK FILE.pdf...

Each PDF goes through the service's converter (`orvend-service convert pdf-to-word ...`, as a task
runs it); LibreOffice (a private profile in WORK) prints the .docx to PDF within a bound of 300 s.
Per file: seconds to convert, seconds for LibreOffice to open and print it (or "did not open"),
pages of the source and of the print, the share of the source's words (pdftotext) that the
document's text (LibreOffice's plain-text export of the .docx) holds in the same order (the
longest common subsequence of the two texts' words) against pdftotext's reading order and
against its lines across the page (-layout, which reads a table row by row but runs columns of
prose into each other), and the share that stays on its own page (the same measure page by page,
pdftotext of source page k against pdftotext of printed page k: one reader on both sides).
Pictures: the images the source draws (`pdfimages -list`), the pictures the .docx holds (its
DrawingML pictures) and the images of LibreOffice's print.

With --peer, each file also goes through pdf2docx (the open-source converter, run from its source
folder by Debian's python3 with python3-fitz, -docx, -fonttools, -numpy, -opencv and -fire) and is
measured the same way, on the line below ours.
"""
import os
import re
import signal
import subprocess
import sys
import time
import zipfile

BOUND = 300


def words(text):
    return re.findall(r"\w+", text)


def in_order(source, result):
    """How many of source's words result holds in the same order: the length of their longest
    common subsequence (bit-parallel, Allison and Dix: one pass over result with a bit per source word)."""
    if not source or not result:
        return 0
    places = {}
    for i, word in enumerate(source):
        places[word] = places.get(word, 0) | (1 << i)
    mask = (1 << len(source)) - 1
    row = mask
    for word in result:
        matches = row & places.get(word, 0)
        row = ((row + matches) | (row - matches)) & mask
    return len(source) - bin(row).count("1")


def pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    found = re.search(r"^Pages:\s+(\d+)", info, re.M)
    return int(found.group(1)) if found else 0


def page_words(pdf, count, *options):
    return [words(subprocess.run(["pdftotext", *options, "-f", str(k), "-l", str(k), pdf, "-"], capture_output=True,
                                 text=True).stdout) for k in range(1, count + 1)]


def office(work, docx, target):
    """Seconds LibreOffice took to open the document and write it as target, or None when it did
    not within the bound."""
    started = time.monotonic()
    office = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless",
                               "--norestore", "--convert-to", target, "--outdir", work + "/back", docx],
                              cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              env=dict(os.environ, HOME=work), start_new_session=True)
    try:
        office.wait(timeout=BOUND)
    except subprocess.TimeoutExpired:
        os.killpg(office.pid, signal.SIGKILL)
        office.wait()
        return None
    return time.monotonic() - started


def images(pdf):
    listed = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout.splitlines()
    return max(0, len(listed) - 2)


def pictures(docx):
    with zipfile.ZipFile(docx) as package:
        return package.read("word/document.xml").decode("utf-8", "replace").count("<pic:pic")


def ours(service, pdf, docx):
    return subprocess.run([service, "convert", "pdf-to-word", pdf, "pdf", docx, "", "0", "1"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=3600)


def peer(folder, pdf, docx):
    script = "import sys\nfrom pdf2docx import Converter\nc = Converter(sys.argv[1])\nc.convert(sys.argv[2])\nc.close()\n"
    return subprocess.run(["/usr/bin/python3", "-c", script, pdf, docx], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, timeout=3600, env=dict(os.environ, PYTHONPATH=folder))


def measure(convert, who, work, pdf):
    base = os.path.basename(pdf)[:-4]
    docx = f"{work}/{base}.docx"
    for old in (docx, f"{work}/back/{base}.pdf", f"{work}/back/{base}.txt"):
        if os.path.exists(old):
            os.remove(old)
    started = time.monotonic()
    done = convert(pdf, docx)
    converted = time.monotonic() - started
    source_pages = pages(pdf)
    if done.returncode != 0 or not os.path.exists(docx):
        return f"| {base} | {who} | {source_pages} | failed: {done.stderr.strip()[-200:]} |"
    took = office(work, docx, "pdf")
    printed = f"{work}/back/{base}.pdf"
    if took is None or not os.path.exists(printed) or office(work, docx, "txt:Text (encoded):UTF8") is None:
        return f"| {base} | {who} | {source_pages} | {converted:.1f} | did not open | | | | |"
    printed_pages = pages(printed)
    source = page_words(pdf, source_pages)
    result = page_words(printed, printed_pages)
    total = sum(len(p) for p in source) or 1
    text = words(open(f"{work}/back/{base}.txt", encoding="utf-8", errors="replace").read())
    whole = in_order([w for p in source for w in p], text)
    by_lines = [w for p in page_words(pdf, source_pages, "-layout") for w in p]
    across = in_order(by_lines, text)
    own = sum(in_order(source[k], result[k]) for k in range(min(source_pages, printed_pages)))
    return (f"| {base} | {who} | {source_pages} | {converted:.1f} | {took:.1f} | {printed_pages} | "
            f"{images(pdf)} / {pictures(docx)} / {images(printed)} | "
            f"{100.0 * whole / total:.1f} % | {100.0 * across / (len(by_lines) or 1):.1f} % | {100.0 * own / total:.1f} % |")


def main():
    args = sys.argv[1:]
    folder = None
    if args[:1] == ["--peer"]:
        folder, args = os.path.abspath(args[1]), args[2:]
    service, work, files = os.path.abspath(args[0]), os.path.abspath(args[1]), args[2:]
    os.makedirs(work + "/back", exist_ok=True)
    print(f"load average {os.getloadavg()[0]:.1f}")
    print("| file | converter | pages | convert s | LibreOffice s | pages printed | images: source / .docx / printed "
          "| words in order | in order, source by lines | on their own page |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for pdf in files:
        pdf = os.path.abspath(pdf)
        print(measure(lambda source, docx: ours(service, source, docx), "OrvendPDF", work, pdf), flush=True)
        if folder:
            print(measure(lambda source, docx: peer(folder, source, docx), "pdf2docx", work, pdf), flush=True)
    print(f"load average {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
