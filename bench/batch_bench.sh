#!/bin/sh
# The batch's compression of 40 files one at a time and WIDTH at a time, interleaved round by
# round (docs/benchmarks.md, "Batch compression").
#
#     bench/batch_bench.sh BUILD_DIR [WIDTH] [ROUNDS] [WORK_DIR]
#
# The files are real PDFs of Debian packages (documentation and forms, 140 KB to 900 KB each),
# copied under 40 names: libtasn1-doc, shared-mime-info, lmodern's test sheets (texmf docs) and
# cups' forms (Debian packages libtasn1-doc, shared-mime-info, fonts-lmodern, cups-filters).
# Prints the machine's load before and after.
set -eu
build=$1
width=${2:-$(nproc)}
rounds=${3:-3}
work=${4:-$(mktemp -d)}
sources="/usr/share/doc/libtasn1-doc/libtasn1.pdf /usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf
/usr/share/texmf/doc/fonts/lm/lm-info.pdf /usr/share/texmf/doc/fonts/lm/tstlmot1.pdf
/usr/share/texmf/doc/fonts/lm/tstlmot4.pdf /usr/share/texmf/doc/fonts/lm/tstlmqx.pdf
/usr/share/texmf/doc/fonts/lm/tstlmt1.pdf /usr/share/texmf/doc/fonts/lm/tstlmts1.pdf
/usr/share/cups/data/form_english.pdf /usr/share/cups/data/form_russian.pdf"
# A machine without one of the packages runs with the others (the output says which are missing).
present=""
for f in $sources; do
    if [ -f "$f" ]; then present="$present $f"; else echo "missing: $f"; fi
done
[ -n "$present" ] || { echo "none of the files is installed" >&2; exit 1; }
mkdir -p "$work/in"
n=0
while [ $n -lt 40 ]; do
    for f in $present; do
        [ $n -lt 40 ] || break
        n=$((n + 1))
        cp "$f" "$work/in/$(printf '%02d' $n)-$(basename "$f")"
    done
done
echo "load before: $(uptime)"
"$build/orvend-batch-bench" "$width" "$rounds" "$work/out" "$work"/in/*.pdf
echo "load after: $(uptime)"
