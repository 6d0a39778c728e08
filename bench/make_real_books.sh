#!/bin/bash
# Writes the benchmark books from real public PDFs: the manuals that Debian packages install
# under /usr/share/doc, concatenated with qpdf in a fixed order until the book has its pages.
#
#     bench/make_real_books.sh OUTDIR [PAGES...]       (default pages: 36 400 1000 2000 10000)
#     bench/make_real_books.sh --papers DIR [--papers DIR]... [--files N] OUTDIR PAGES...
#
# With --papers, the books are made of the PDF files in those folders instead (papers, forms,
# scans, slides of many makers and page sizes, e.g. tests/data/papers and the public test files
# gathered in /work/corpus/pool, which came from the repositories mozilla/pdf.js, jsvine/pdfplumber,
# py-pdf/sample-files, camelot-dev/camelot, tabulapdf/tabula-java and ocrmypdf/OCRmyPDF): every
# file qpdf opens without a password and that has at most 120 pages, ordered by the checksum of its
# name so that neighbouring pages come from different sources, the first N of them with --files,
# again and again until the book has its pages. Each file is OUTDIR/varied-<files>-<pages>.pdf
# (<files> the papers taken); beside each book, NAME.list names the papers in it.
#
# Each file is OUTDIR/real-<pages>.pdf. The manuals go in the order below, again and again, so a
# book of any length holds the same pages for everyone with the same Debian packages; a book of
# 400 pages is mostly valgrind's manual (397 pages of DocBook output), larger ones mix LaTeX,
# texinfo, DocBook, groff and Word-processor pages. The manuals are copied to OUTDIR/manuals/
# too (unzipped), for the benchmarks of single real files. Packages that are missing are named,
# and installed when the script runs as root.
set -euo pipefail

paper_dirs=()
files=""
while [ $# -gt 0 ]; do
    case "$1" in
    --papers) paper_dirs+=("$2"); shift 2 ;;
    --files) files=$2; shift 2 ;;
    *) break ;;
    esac
done
if [ $# -lt 1 ] || { [ ${#paper_dirs[@]} -gt 0 ] && [ $# -lt 2 ]; }; then
    echo "usage: $0 OUTDIR [PAGES...]" >&2
    echo "       $0 --papers DIR [--papers DIR]... [--files N] OUTDIR PAGES..." >&2
    exit 2
fi
out=$1
shift
sizes=${*:-36 400 1000 2000 10000}

# Joins the files named in "parts" (in turn, again and again) into OUT/NAME-PAGES.pdf, the last
# one cut to the pages still wanted.
join_book() {
    local name=$1 pages=$2 args=() used=() total=0 n status=0
    while [ "$total" -lt "$pages" ]; do
        for part in "${parts[@]}"; do
            [ "$total" -lt "$pages" ] || break
            n=$(qpdf --show-npages "$part")
            [ "$n" -le $((pages - total)) ] || n=$((pages - total))
            args+=("$part" "1-$n")
            used+=("$part")
            total=$((total + n))
        done
    done
    # qpdf ends with 3 when it repaired something on the way (damaged files are part of the mix).
    qpdf --empty --pages "${args[@]}" -- "$out/$name-$pages.pdf" || status=$?
    [ "$status" = 0 ] || [ "$status" = 3 ] || exit "$status"
    printf '%s\n' "${used[@]}" | awk '!seen[$0]++' >"$out/$name-$pages.list"
    echo "$out/$name-$pages.pdf: $(qpdf --show-npages "$out/$name-$pages.pdf") pages, $(stat -c %s "$out/$name-$pages.pdf") bytes"
}

if [ ${#paper_dirs[@]} -gt 0 ]; then
    mkdir -p "$out"
    parts=()
    while read -r _ file; do
        # Not encrypted, or encrypted without a user password (qpdf answers 2 or 3), and opened.
        status=0
        timeout 20 qpdf --requires-password "$file" >/dev/null 2>&1 || status=$?
        [ "$status" = 2 ] || [ "$status" = 3 ] || continue
        n=$(timeout 20 qpdf --show-npages "$file" 2>/dev/null) || continue
        [ "$n" -ge 1 ] && [ "$n" -le 120 ] || continue
        # Its pages can be taken into another file, twice (qpdf cannot copy some damaged page trees).
        status=0
        timeout 60 qpdf --empty --pages "$file" 1-z "$file" 1-z -- "$out/trial.pdf" >/dev/null 2>&1 || status=$?
        [ "$status" = 0 ] || [ "$status" = 3 ] || continue
        parts+=("$file")
        [ -z "$files" ] || [ ${#parts[@]} -lt "$files" ] || break
    done < <(find "${paper_dirs[@]}" -maxdepth 1 -name '*.pdf' -type f | while read -r f; do
        echo "$(basename "$f" | sha1sum | cut -c1-40) $f"
    done | sort)
    rm -f "$out/trial.pdf"
    for pages in $sizes; do
        join_book "varied-${#parts[@]}" "$pages"
    done
    exit 0
fi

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
    join_book real "$pages"
done
