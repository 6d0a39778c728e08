#!/usr/bin/env python3
"""Every conversion of the Convert tab and the batch list on real PDFs, read back by other readers.

    bench/conversion_outputs.py build/orvend-service WORK FILE.pdf...

Each PDF goes through the service's own converters (`orvend-service convert KEY …`, as a task runs
them) to .txt, .docx, .xlsx and .pptx; LibreOffice opens every office result (.docx to text,
.xlsx every sheet to CSV, .pptx to PDF then pdftotext), each with a bound of 300 s. A result
"holds the text in order" by the share of the source's words (pdftotext of the PDF) that appear in
the result's text in the same order (longest matching runs, difflib). Prints one line per file and
conversion: seconds to convert, seconds for LibreOffice to open it (or "did not open"), the share.
"""
import difflib
import glob
import os
import re
import subprocess
import sys
import time

KEYS = [("pdf-to-text", "txt"), ("pdf-to-word", "docx"), ("pdf-to-excel", "xlsx"), ("pdf-to-ppt", "pptx")]


def words(text):
    return re.findall(r"\w+", text)


def office(work, args, bound=300):
    started = time.monotonic()
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless", "--norestore"]
                       + args, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=bound,
                       env=dict(os.environ, HOME=work))
    except subprocess.TimeoutExpired:
        subprocess.run(["pkill", "-f", "UserInstallation=file://" + work + "/profile"])
        return None
    return time.monotonic() - started


def read_back(work, path, ext):
    """The result's text as another program reads it; (seconds, text) or (None, "")."""
    base = os.path.basename(path)[: -len(ext) - 1]
    if ext == "txt":
        return 0.0, open(path, encoding="utf-8", errors="replace").read()
    if ext == "docx":
        took = office(work, ["--convert-to", "txt:Text (encoded):UTF8", "--outdir", work + "/back", path])
        out = work + "/back/" + base + ".txt"
    elif ext == "xlsx":
        took = office(work, ["--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1",
                             "--outdir", work + "/back", path])
        sheets = sorted(glob.glob(work + "/back/" + base + "-Page *.csv"),
                        key=lambda p: int(re.search(r"-Page (\d+)\.csv$", p).group(1)))
        return took, "\n".join(open(s, encoding="utf-8", errors="replace").read() for s in sheets) if took else ""
    else:
        took = office(work, ["--convert-to", "pdf", "--outdir", work + "/back", path])
        out = work + "/back/" + base + ".txt"
        if took is not None:
            subprocess.run(["pdftotext", work + "/back/" + base + ".pdf", out], stderr=subprocess.DEVNULL)
    if took is None or not os.path.exists(out):
        return None, ""
    return took, open(out, encoding="utf-8", errors="replace").read()


def main():
    service, work, files = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3:]
    os.makedirs(work + "/back", exist_ok=True)
    for pdf in files:
        pdf = os.path.abspath(pdf)
        base = os.path.basename(pdf)[:-4]
        source = words(subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout)
        for key, ext in KEYS:
            out = f"{work}/{base}.{ext}"
            started = time.monotonic()
            done = subprocess.run([service, "convert", key, pdf, "pdf", out, "", "0", "1"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=600)
            converted = time.monotonic() - started
            if done.returncode != 0:
                print(f"{base} {key}: failed: {done.stderr.strip()}")
                continue
            took, text = read_back(work, out, ext)
            result = words(text)
            matcher = difflib.SequenceMatcher(None, source, result, autojunk=False)
            kept = sum(block.size for block in matcher.get_matching_blocks())
            share = 100.0 * kept / max(1, len(source))
            opened = "did not open" if took is None else f"opened in {took:.1f} s"
            print(f"{base} {key}: converted in {converted:.1f} s, {opened}, {share:.1f} % of {len(source)} words in order",
                  flush=True)


if __name__ == "__main__":
    main()
