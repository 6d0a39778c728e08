#!/usr/bin/env bash
# Makes one picture of the skin folder from its drawing (see pictures.tsv for the kinds).
# usage: make_picture.sh KIND SOURCE.svg OUTPUT STATES STATES_FILE
set -euo pipefail
kind="$1" source="$2" output="$3" states="$4" states_file="$5"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$output")"

colour_of() {
    local colour
    colour="$(awk -F'\t' -v s="$1" '$1 == s { print $2 }' "$states_file")"
    [ -n "$colour" ] || { echo "unknown state '$1' in $states_file" >&2; exit 1; }
    echo "$colour"
}

ground_of() {
    awk -F'\t' -v s="$1" '$1 == s { print $4 }' "$states_file"
}

recolour() {  # line art drawn in currentColor takes the state's colour, over its ground if any
    local ground="${3:-}"
    sed "s/currentColor/$1/g" "$source" > "$2"
    if [ -n "$ground" ]; then
        # The ground covers the whole page: a rectangle right after the opening tag, past the
        # view box on every side.
        perl -0777 -pi -e "s{(<svg\\b[^>]*>)}{\$1<rect x=\"-100\" y=\"-100\" width=\"1000\" height=\"1000\" fill=\"$ground\" stroke=\"none\"/>}s" "$2"
    fi
}

# Writes to a temporary name first so that a failed step never leaves half a picture behind.
case "$kind" in
states)
    pages=()
    IFS=',' read -ra names <<< "$states"
    for i in "${!names[@]}"; do
        recolour "$(colour_of "${names[$i]}")" "$work/$i.svg" "$(ground_of "${names[$i]}")"
        rsvg-convert -f pdf -o "$work/$i.pdf" "$work/$i.svg"
        pages+=("$work/$i.pdf")
    done
    if [ ${#pages[@]} -eq 1 ]; then
        cp "${pages[0]}" "$work/out"
    else
        qpdf --empty --pages "${pages[@]}" -- "$work/out"
    fi
    ;;
spinner)
    # The picture keeps its drawing's size (a square; 24 when the drawing gives none).
    side="$(sed -n 's/.*<svg[^>]* width="\([0-9]*\)".*/\1/p' "$source" | head -n 1)"
    side="${side:-24}"
    recolour "$(colour_of "$states")" "$work/art.svg"
    rsvg-convert -f png -w $((side * 16 / 3)) -h $((side * 16 / 3)) -o "$work/art.png" "$work/art.svg"
    {
        echo "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"$side\" height=\"$side\" viewBox=\"0 0 $side $side\">"
        printf '<image width="%s" height="%s" href="data:image/png;base64,%s"/>\n' "$side" "$side" "$(base64 -w0 "$work/art.png")"
        echo '</svg>'
    } > "$work/wrap.svg"
    rsvg-convert -f pdf -o "$work/out" "$work/wrap.svg"
    ;;
picture)
    rsvg-convert -f pdf -o "$work/out" "$source"
    ;;
png)
    rsvg-convert -f png -o "$work/out" "$source"
    ;;
*)
    echo "unknown picture kind '$kind'" >&2
    exit 1
    ;;
esac
mv "$work/out" "$output"
