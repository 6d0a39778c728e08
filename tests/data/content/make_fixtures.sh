#!/bin/sh
# Remakes the content-editing test documents in this folder from src/ (needs LibreOffice Writer,
# mutool, cjpeg, pdflatex (texlive-latex-base) and groff). The PDFs are committed; run this only
# to change them.
#   paper.pdf  a two-page paper: TrueType subsets, justified text, a table, a vector chart
#   cjk.pdf    a Chinese page in WenQuanYi Micro Hei (fonts-wqy-microhei)
#   scan.pdf   a page scanned to a JPEG, with an invisible text layer as OCR programs write it
#   tex-paper.pdf   pdfTeX: justified paragraphs with first-line indents, line-end hyphens and
#                   fi/fl/ff/ffi ligatures in an embedded Type 1 font without ToUnicode
#   groff-book.pdf  groff's PDF output: a justified, hyphenated book page in the standard Times
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/src/* "$work"/
export HOME="$work/home"
mkdir -p "$HOME"
for name in paper cjk; do
    soffice --headless --infilter="HTML (StarWriter)" --convert-to pdf:writer_pdf_Export \
        --outdir "$work" "$work/$name.html" >/dev/null
    cp "$work/$name.pdf" "$here/$name.pdf"
done
mutool draw -q -r 100 -c gray -o "$work/scanpage.pgm" "$here/paper.pdf" 2
cjpeg -quality 60 -grayscale "$work/scanpage.pgm" >"$work/scan.jpg"
(cd "$work" && mutool create -o "$here/scan.pdf" scan.txt)
(cd "$work" && pdflatex -interaction=nonstopmode tex-paper.tex >/dev/null && cp tex-paper.pdf "$here/")
groff -ms -Tpdf -dpaper=a5 -P-pa5 "$work/groff-book.ms" >"$here/groff-book.pdf"
