#!/usr/bin/env python3
"""Every conversion of the Convert tab and the batch list but PDF to Word, on real PDFs, each
result read back by a program other than ours.

    bench/conversion_readback.py BUILD WORK FILE.pdf...

BUILD is the build folder (its orvend-service and orvend-picture-bench are used). Per file:

- text, Excel, PowerPoint and OCR go through the service's own converters, as a task runs them
  (`orvend-service convert KEY IN pdf OUT OPTIONS 0 N`);
- pictures of the pages go through the program's own export (orvend-picture-bench: what the
  Convert tab's "to images" and the batch list's PNG/JPG run), at the dialogs' 96 dpi.

Read back: .xlsx by LibreOffice (every sheet to CSV, cells as shown), .pptx by LibreOffice (to
PDF, then pdftotext), the OCR result by qpdf --check and pdftotext, the .txt as UTF-8, PNG and
JPEG pictures by Tesseract (each page read at 96 dpi); BMP, TIFF and GIF pictures of the first
page are only opened (Tesseract's image library reads them). Every outside program runs with a
bound (300 s for LibreOffice, 120 s for the others); one over its bound is killed with its
process group and the result counts as not opened.

The shares, "in order / anywhere": the part of the source's words (pdftotext of the PDF, folded to
lower case) that the result's text holds in the same order (difflib's matching blocks), and the
part it holds at all. For office results "(c + o s)": seconds to convert and to open. Prints one line per file and
conversion, and a Markdown table at the end.
"""
import collections
import difflib
import glob
import os
import re
import signal
import subprocess
import sys
import time

OFFICE_BOUND = 300
TOOL_BOUND = 120
CONVERT_BOUND = 900
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"
COLUMNS = ["txt", "xlsx", "pptx", "png", "jpg", "bmp/tiff/gif", "ocr"]


def words(text):
    return re.findall(r"\w+", text.lower())


def run(argv, bound, cwd=None, env=None):
    """(completed process or None when over the bound, seconds)."""
    started = time.monotonic()
    process = subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True, text=True, errors="replace")
    try:
        out, err = process.communicate(timeout=bound)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        return None, time.monotonic() - started
    return subprocess.CompletedProcess(argv, process.returncode, out, err), time.monotonic() - started


def office(work, args):
    """LibreOffice headless with a private profile and home; seconds, or None when it did not end
    within its bound or failed."""
    env = dict(os.environ, HOME=work)
    done, took = run(["soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless", "--norestore"]
                     + args, OFFICE_BOUND, cwd=work, env=env)
    return took if done is not None and done.returncode == 0 else None


def pdf_text(path):
    done, _ = run(["pdftotext", path, "-"], TOOL_BOUND)
    return done.stdout if done is not None and done.returncode == 0 else None


def convert(build, key, pdf, out, options=""):
    done, took = run([build + "/orvend-service", "convert", key, pdf, "pdf", out, options, "0", "3"], CONVERT_BOUND)
    ok = done is not None and done.returncode == 0 and os.path.exists(out)
    return ok, took, ("" if ok else (done.stderr.strip() if done else "over its bound"))


def read_xlsx(work, path):
    base = os.path.basename(path)[:-5]
    took = office(work, ["--convert-to", CSV_FILTER, "--outdir", work + "/back", path])
    sheets = sorted(glob.glob(work + "/back/" + glob.escape(base) + "-Page *.csv"),
                    key=lambda p: int(re.search(r"-Page (\d+)\.csv$", p).group(1)))
    if took is None or not sheets:
        return None, ""
    return took, "\n".join(open(s, encoding="utf-8", errors="replace").read() for s in sheets)


def read_pptx(work, path):
    base = os.path.basename(path)[:-5]
    took = office(work, ["--convert-to", "pdf", "--outdir", work + "/back", path])
    text = pdf_text(work + "/back/" + base + ".pdf") if took is not None else None
    return (took, text) if text is not None else (None, "")


def read_ocr(path):
    started = time.monotonic()
    check, _ = run(["qpdf", "--check", path], TOOL_BOUND)
    text = pdf_text(path)
    # qpdf answers 3 for warnings (a file it could still read whole).
    if check is None or check.returncode not in (0, 3) or text is None:
        return None, ""
    return time.monotonic() - started, text


def ocr_picture(path):
    done, _ = run(["tesseract", path, "-", "--dpi", "96", "-l", "eng"], TOOL_BOUND,
                  env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return done.stdout if done is not None and done.returncode == 0 else None


def pictures(build, work, pdf, base, fmt, pages):
    """The program's pictures of every page; (seconds to read them back or None, their text)."""
    folder = f"{work}/{fmt}/{base}"
    os.makedirs(folder, exist_ok=True)
    done, _ = run([build + "/orvend-picture-bench", "--format", fmt, folder, pdf], CONVERT_BOUND)
    ext = "jpg" if fmt == "jpg" else fmt
    files = [f"{folder}/{base}_Page{n}.{ext}" for n in range(1, pages + 1)]
    if done is None or done.returncode != 0 or not all(os.path.exists(f) for f in files):
        return None, ""
    started = time.monotonic()
    texts = [ocr_picture(f) for f in (files if fmt in ("png", "jpg") else files[:1])]
    if any(t is None for t in texts):
        return None, ""
    return time.monotonic() - started, "\n".join(texts) if fmt in ("png", "jpg") else None


def share(source, text):
    """"in order % / anywhere %": the source's words the result holds in the same order, and
    those it holds at all (each as often as the source has it)."""
    result = words(text)
    matcher = difflib.SequenceMatcher(None, source, result, autojunk=False)
    kept = sum(block.size for block in matcher.get_matching_blocks())
    anywhere = sum((collections.Counter(source) & collections.Counter(result)).values())
    return f"{100.0 * kept / max(1, len(source)):.1f} / {100.0 * anywhere / max(1, len(source)):.1f}"


def page_count(pdf):
    done, _ = run(["pdfinfo", pdf], TOOL_BOUND)
    found = re.search(r"^Pages:\s+(\d+)", done.stdout if done else "", re.M)
    return int(found.group(1)) if found else 0


def measure(build, work, pdf):
    """{column: cell text} for one file."""
    base = os.path.basename(pdf)[:-4]
    source = words(pdf_text(pdf) or "")
    pages = page_count(pdf)
    cells = {"file": f"{base} ({pages})", "words": str(len(source))}
    for key, ext, options in [("pdf-to-text", "txt", ""), ("pdf-to-excel", "xlsx", ""), ("pdf-to-ppt", "pptx", ""),
                              ("pdf-to-ocr", "ocr", "English,")]:
        out = f"{work}/{base}.{ext}" if ext != "ocr" else f"{work}/{base}.ocr.pdf"
        ok, took, error = convert(build, key, pdf, out, options)
        if not ok:
            cells[ext] = "failed: " + error[:60]
        else:
            if ext == "txt":
                opened, text = 0.0, open(out, encoding="utf-8").read()
            elif ext == "xlsx":
                opened, text = read_xlsx(work, out)
            elif ext == "pptx":
                opened, text = read_pptx(work, out)
            else:
                opened, text = read_ocr(out)
            cells[ext] = "did not open" if opened is None else f"{share(source, text)} ({took:.0f} + {opened:.0f} s)"
        print(f"{base} {ext}: {cells[ext]}", flush=True)
    for fmt in ["png", "jpg"]:
        opened, text = pictures(build, work, pdf, base, fmt, pages)
        cells[fmt] = "did not open" if opened is None else f"{share(source, text)}"
        print(f"{base} {fmt}: {cells[fmt]}", flush=True)
    opened = [pictures(build, work, pdf, base, fmt, pages)[0] is not None for fmt in ["bmp", "tiff", "gif"]]
    cells["bmp/tiff/gif"] = "/".join("opens" if o else "did not open" for o in opened)
    print(f"{base} bmp/tiff/gif: {cells['bmp/tiff/gif']}", flush=True)
    return cells


def main():
    build, work, files = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:]
    os.makedirs(work + "/back", exist_ok=True)
    rows = [measure(build, work, os.path.abspath(pdf)) for pdf in files]
    print("\n| file (pages) | words | " + " | ".join(COLUMNS) + " |")
    print("|---|---|" + "---|" * len(COLUMNS))
    for cells in rows:
        print(f"| {cells['file']} | {cells['words']} | " + " | ".join(cells.get(c, "") for c in COLUMNS) + " |")


if __name__ == "__main__":
    main()
