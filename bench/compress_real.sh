#!/bin/sh
# The optimiser on real files next to Ghostscript /ebook and qpdf: each file's bytes per writer,
# the totals, and how many pixels of every page (drawn at 50 dpi) each writer changed
# (docs/benchmarks.md, "Compression of real files").
#
#     bench/compress_real.sh BUILD_DIR IN_DIR WORK_DIR [LEVEL...]
#
# LEVEL defaults to 3, the compression dialog's. Prints one line a file and writer:
# "name writer bytes changed% off%" and the totals at the end.
set -eu
build=$1
in_dir=$2
work=$3
shift 3
levels=${*:-3}
bench="$build/orvend-compress-bench"
mkdir -p "$work"
uptime
for in in "$in_dir"/*.pdf; do
    name=$(basename "$in" .pdf)
    for level in $levels; do
        "$bench" optimize "$in" "$work/$name-orvend-$level.pdf" "$level" >/dev/null
    done
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/ebook \
        -sOutputFile="$work/$name-gs.pdf" "$in" >/dev/null 2>&1 || true
    qpdf --object-streams=generate --recompress-flate --compression-level=9 "$in" "$work/$name-qpdf.pdf" \
        >/dev/null 2>&1 || true
    for writer in $(for l in $levels; do echo "orvend-$l"; done) gs qpdf; do
        out="$work/$name-$writer.pdf"
        line=$("$bench" pixels "$in" "$out" | sed -n 's/.*changed \(.*\)%, off \(.*\)%/\1 \2/p')
        echo "$name $writer $(stat -c %s "$in") $(stat -c %s "$out" 2>/dev/null || echo 0) ${line:-? ?}"
    done
done | tee "$work/results.txt"
awk '{ bytes[$2] += $4; inputs[$2] += $3; if ($6 > 0.5) over[$2]++ }
     END { for (w in bytes) printf "total %s: %d of %d bytes (%.1f %%), files over 0.5 %% of pixels off: %d\n",
           w, bytes[w], inputs[w], 100 * bytes[w] / inputs[w], over[w] }' "$work/results.txt"
uptime
