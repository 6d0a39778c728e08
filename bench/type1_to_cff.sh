#!/bin/sh
# Every installed Type 1 font through the optimiser's Type 1 to CFF conversion, all its encoded
# glyphs shown (bench/make_type1_pdfs.py): how many programs became CFF (FontFile3 /Type1C),
# the bytes before and after, and the pages whose pixels MuPDF (mutool draw), Poppler (pdftoppm)
# or Ghostscript draw otherwise at 72 dpi (docs/benchmarks.md, "Type 1 fonts made CFF").
#
#     bench/type1_to_cff.sh BUILD_DIR WORK_DIR [FONT...]
#
# FONT defaults to fonts-urw-base35's .t1 files and lmodern's .pfb files.
set -eu
build=$1
work=$2
shift 2
if [ $# -eq 0 ]; then
    set -- /usr/share/fonts/type1/urw-base35/*.t1 /usr/share/texmf/fonts/type1/public/lm/*.pfb
fi
here=$(dirname "$0")
mkdir -p "$work/in" "$work/out" "$work/px"
python3 "$here/make_type1_pdfs.py" "$work/in" "$@"
uptime
files=0 cff=0 differ=0
for in in "$work"/in/*.pdf; do
    name=$(basename "$in" .pdf)
    out="$work/out/$name.pdf"
    "$build/orvend-compress-bench" optimize "$in" "$out" 3 >/dev/null
    files=$((files + 1))
    if mutool show -g "$out" grep 2>/dev/null | grep -q '/Type1C'; then cff=$((cff + 1)); else echo "$name: not CFF"; fi
    for side in in out; do
        pdf=$in
        [ $side = out ] && pdf=$out
        mutool draw -q -r 72 -o "$work/px/$side-mupdf.pgm" "$pdf" 1 2>/dev/null
        pdftoppm -r 72 -gray -singlefile "$pdf" "$work/px/$side-poppler" 2>/dev/null
        gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pgmraw -r72 -sOutputFile="$work/px/$side-gs.pgm" "$pdf" >/dev/null 2>&1
    done
    for reader in mupdf poppler gs; do
        if ! cmp -s "$work/px/in-$reader.pgm" "$work/px/out-$reader.pgm"; then
            differ=$((differ + 1))
            echo "$name: $reader draws other pixels"
        fi
    done
done
echo "files $files, made CFF $cff, pages drawn otherwise $differ"
echo "bytes: $(cat "$work"/in/*.pdf | wc -c) in, $(cat "$work"/out/*.pdf | wc -c) out"
uptime
