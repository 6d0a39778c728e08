#!/bin/sh
# The optimiser next to qpdf and Ghostscript on a scanned 50-page file and a born-digital book
# (fonts not embedded, and embedded whole): sizes and how far page 1 is from the input's
# (docs/benchmarks.md, "Compression").
#
#     bench/compress_bench.sh BUILD_DIR [WORK_DIR]
#
# Needs cjpeg (libjpeg-turbo-progs) to make the scan, fonts-dejavu-core for the book with fonts,
# qpdf and Ghostscript (gs) for the others; none is needed to build or run the program.
set -eu
build=$1
work=${2:-$(mktemp -d)}
here=$(dirname "$0")
bench="$build/orvend-compress-bench"
python3 "$here/make_bench_pdfs.py" "$work" 300 scan fonts >/dev/null
for name in scan-50 book-300 book-fonts-300; do
    in="$work/$name.pdf"
    echo "== $name"
    for level in 2 3; do
        "$bench" optimize "$in" "$work/$name-orvend-$level.pdf" $level
    done
    start=$(date +%s.%N)
    qpdf --object-streams=generate --recompress-flate --compression-level=9 "$in" "$work/$name-qpdf.pdf"
    echo "qpdf: $(echo "$(date +%s.%N) - $start" | bc) s"
    start=$(date +%s.%N)
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/ebook -sOutputFile="$work/$name-gs-ebook.pdf" "$in"
    echo "gs /ebook: $(echo "$(date +%s.%N) - $start" | bc) s"
    "$bench" compare "$in" "$in" "$work/$name-orvend-2.pdf" "$work/$name-orvend-3.pdf" \
        "$work/$name-qpdf.pdf" "$work/$name-gs-ebook.pdf"
    for f in "$work/$name-orvend-2.pdf" "$work/$name-orvend-3.pdf"; do
        qpdf --check "$f" >/dev/null && echo "qpdf --check: $(basename "$f") accepted"
    done
done
