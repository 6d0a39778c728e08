#!/bin/bash
# Writes the benchmark books from real public PDFs: the manuals that Debian packages install
# under /usr/share/doc, concatenated with qpdf in a fixed order until the book has its pages.
#
#     bench/make_real_books.sh OUTDIR [PAGES...]       (default pages: 36 400 1000 2000 10000)
#
# Each file is OUTDIR/real-<pages>.pdf. The manuals go in the order below, again and again, so a
# book of any length holds the same pages for everyone with the same Debian packages; a book of
# 400 pages is mostly valgrind's manual (397 pages of DocBook output), larger ones mix LaTeX,
# texinfo, DocBook, groff and Word-processor pages. The manuals are copied to OUTDIR/manuals/
# too (unzipped), for the benchmarks of single real files. Packages that are missing are named,
# and installed when the script runs as root.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 OUTDIR [PAGES...]" >&2
    exit 2
fi
out=$1
shift
sizes=${*:-36 400 1000 2000 10000}

# package  file under /usr/share/doc (gzip-compressed when it ends in .gz)
manuals="valgrind valgrind/valgrind_manual.pdf.gz
liblcms2-dev liblcms2-dev/LittleCMS2.14 API.pdf.gz
nettle-dev nettle-dev/nettle.pdf.gz
gnucobol3 gnucobol3/gnucobol.pdf.gz
liblcms2-dev liblcms2-dev/LittleCMS2.14 Plugin API.pdf.gz
liblcms2-dev liblcms2-dev/LittleCMS2.14 tutorial.pdf.gz
bzip2-doc bzip2/manual.pdf.gz
libtasn1-doc libtasn1-doc/libtasn1.pdf
zlib1g-dev zlib1g-dev/crc-doc.1.0.pdf.gz
fonts-lmodern fonts-lmodern/lm-info.pdf
shared-mime-info shared-mime-info/shared-mime-info-spec.pdf
groff-base groff-base/pdf/pdfmark.pdf.gz
fontconfig fontconfig/fontconfig-user.pdf.gz"

missing=$(echo "$manuals" | while read -r package file; do
    [ -e "/usr/share/doc/$file" ] || echo "$package"
done | sort -u | tr '\n' ' ')
if [ -n "$missing" ]; then
    if [ "$(id -u)" = 0 ]; then
        # The manuals are documentation: a system that drops /usr/share/doc on install has to be told.
        echo "installing $missing" >&2
        apt-get install -y --no-install-recommends $missing >/dev/null
    else
        echo "missing manuals; install: $missing" >&2
        exit 2
    fi
fi

mkdir -p "$out/manuals"
parts=()
while read -r package file; do
    name=$(basename "$file" .gz | tr ' ' '_')
    case "$file" in
    *.gz) zcat "/usr/share/doc/$file" >"$out/manuals/$name" ;;
    *) cp "/usr/share/doc/$file" "$out/manuals/$name" ;;
    esac
    [ -s "$out/manuals/$name" ] || { echo "no $file (package $package)" >&2; exit 2; }
    parts+=("$out/manuals/$name")
done <<<"$manuals"

for pages in $sizes; do
    # Enough rounds of the manuals for the pages asked, then the first PAGES of them.
    args=()
    total=0
    while [ "$total" -lt "$pages" ]; do
        for part in "${parts[@]}"; do
            [ "$total" -lt "$pages" ] || break
            args+=("$part" 1-z)
            total=$((total + $(qpdf --show-npages "$part")))
        done
    done
    qpdf --empty --pages "${args[@]}" -- "$out/whole-$pages.pdf"
    qpdf --empty --pages "$out/whole-$pages.pdf" "1-$pages" -- "$out/real-$pages.pdf"
    rm "$out/whole-$pages.pdf"
    echo "$out/real-$pages.pdf: $(qpdf --show-npages "$out/real-$pages.pdf") pages, $(stat -c %s "$out/real-$pages.pdf") bytes"
done
