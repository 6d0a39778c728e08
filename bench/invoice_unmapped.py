#!/usr/bin/env python3
"""Makes every real invoice's labels unreadable and scores the recogniser on the results.

Usage: bench/invoice_unmapped.py BUILD_DIR OUT_DIR

For each PDF of tests/invoice/data/real whose labels have a font of their own (the font that
prints "识别号" or "价税合计" and no run of eight digits, found with `mutool draw -F stext`), writes
OUT_DIR/<name> with that font's Unicode map taken away (tests/invoice/data/unmapped/
make_unmapped.py's way: its /ToUnicode, or its UniGB-UCS2-H encoding made Identity-H),
then runs `BUILD_DIR/orvend-bench --invoice` on them and bench/invoice_score.py against the
source files' fields. The files left out are named, with why.
"""
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
REAL = os.path.join(TOP, "tests", "invoice", "data", "real")
sys.path.insert(0, os.path.join(TOP, "tests", "invoice", "data", "unmapped"))
from make_unmapped import unmap  # noqa: E402


def label_font(path):
    """The name of the font that prints the labels; None when there is none of its own."""
    page = subprocess.run(["mutool", "draw", "-F", "stext", "-o", "-", path, "1"], capture_output=True).stdout
    texts = {}
    for font in ET.fromstring(page).iter("font"):
        texts[font.get("name")] = texts.get(font.get("name"), "") + "".join(char.get("c") for char in font.iter("char"))
    for name, text in texts.items():
        if ("识别号" in text or "价税合计" in text) and not re.search(r"\d{8}", text):
            return name
    return None


def derive(source, out):
    name = label_font(source)
    if not name:
        return "no font of the labels alone"
    qdf = out + ".qdf"
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", source, qdf], capture_output=True)
    with open(qdf, "rb") as handle:
        text = handle.read()
    found = re.search(rb"/BaseFont /([A-Z]{6}\+)?" + re.escape(name.encode()) + rb"\n", text)
    if not found:
        os.remove(qdf)
        return f"label font {name} not found by name"
    try:
        text = unmap(text, (found.group(1) or b"").decode() + name)
    except (SystemExit, AttributeError):
        os.remove(qdf)
        return f"label font {name} has no Unicode map to take away"
    with open(qdf, "wb") as handle:
        handle.write(text)
    with open(qdf + ".fixed", "wb") as handle:
        subprocess.run(["fix-qdf", qdf], stdout=handle, check=True)
    subprocess.run(["qpdf", "--deterministic-id", qdf + ".fixed", out], check=True)
    os.remove(qdf)
    os.remove(qdf + ".fixed")
    return None


def main():
    build, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    made = []
    for name in sorted(os.listdir(REAL)):
        if name.endswith(".pdf"):
            problem = derive(os.path.join(REAL, name), os.path.join(out_dir, name))
            if problem:
                print(f"{name}: skipped, {problem}", file=sys.stderr)
            else:
                made.append(os.path.join(out_dir, name))
    # The source files' fields, for the files made only.
    expected = os.path.join(out_dir, "expected.jsonl")
    names = {os.path.basename(path) for path in made}
    with open(os.path.join(REAL, "expected.jsonl"), encoding="utf-8") as source, \
            open(expected, "w", encoding="utf-8") as subset:
        subset.writelines(line for line in source if line.strip() and json.loads(line)["file"] in names)
    fields = subprocess.run([os.path.join(build, "orvend-bench"), "--invoice", *made], capture_output=True, text=True).stdout
    subprocess.run([sys.executable, os.path.join(HERE, "invoice_score.py"), expected], input=fields, text=True, check=True)


if __name__ == "__main__":
    main()
