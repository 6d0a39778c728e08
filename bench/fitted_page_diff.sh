#!/bin/bash
# How much of a page a printed slide misses: the source page, fitted into the slide's size and
# centred, beside LibreOffice's print of the .pptx, both at 36 dpi in grey, averaged over 4 x 4
# pixels (9 dpi, so that the resampling of a scan's letters counts for nothing); prints the share
# of those pixels differing by more than 15 %. A page cut off at the slide's edge, or placed off
# its centre, differs over a fifth of the slide; a page shown whole, under a hundredth.
#
#     bench/fitted_page_diff.sh SOURCE.pdf PRINTED.pdf PAGE
set -e
src=$1; out=$2; n=$3
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
pdftoppm -r 36 -gray -f "$n" -l "$n" -singlefile "$src" "$t/s"
pdftoppm -r 36 -gray -f "$n" -l "$n" -singlefile "$out" "$t/o"
read -r sw sh < <(convert "$t/s.pgm" -format "%w %h\n" info:)
read -r ow oh < <(convert "$t/o.pgm" -format "%w %h\n" info:)
read -r fit x y < <(python3 -c "s = min($ow / $sw, $oh / $sh); w = round($sw * s); h = round($sh * s); print(f'{w}x{h}!', ($ow - w) // 2, ($oh - h) // 2)")
convert "$t/s.pgm" -resize "$fit" "$t/fit.pgm"
convert -size "${ow}x${oh}" xc:white "$t/fit.pgm" -geometry "+$x+$y" -composite -scale 25% "$t/ref.pgm"
convert "$t/o.pgm" -scale 25% "$t/slide.pgm"
read -r rw rh < <(convert "$t/ref.pgm" -format "%w %h\n" info:)
differing=$(compare -metric AE -fuzz 15% "$t/ref.pgm" "$t/slide.pgm" null: 2>&1 || true)
python3 -c "print('page $n: %.3f of %d pixels differ' % ($differing / ($rw * $rh), $rw * $rh))"
