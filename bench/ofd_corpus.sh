#!/bin/sh
# OFD to PDF on a folder of real OFD packages (tests/data/README.md names the public samples and
# where they come from; docs/conversion.md has the figures): how many convert, and whether Poppler
# reads each PDF as the engine does — pdfinfo's page count, page 1 rendered by pdftoppm (the share
# of near-black pixels: a page painted over shows 1.00) and pdftotext's exit status.
#
#     bench/ofd_corpus.sh BUILD_DIR OFD_FOLDER [WORK_DIR]
#
# Needs poppler-utils and python3; neither is needed to build or run the program.
set -eu
build=$1
samples=$2
work=${3:-$(mktemp -d)}
"$build/orvend-ofd-corpus" "$work" "$samples"/*.ofd
for pdf in "$work"/*.pdf; do
    pages=$(pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
    pdftoppm -r 24 -gray -f 1 -l 1 -singlefile "$pdf" "$work/page" 2>/dev/null
    dark=$(python3 -c "import sys; d=open(sys.argv[1],'rb').read().split(b'\n',3)[3]; print('%.2f' % (sum(b < 64 for b in d) / max(1, len(d))))" "$work/page.pgm")
    pdftotext "$pdf" /dev/null 2>/dev/null && text=ok || text=failed
    printf '%s\tpages=%s\tdark=%s\tpdftotext=%s\n' "$(basename "$pdf")" "$pages" "$dark" "$text"
done
