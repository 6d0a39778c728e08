#!/usr/bin/env bash
# The literal check on a small tree of its own: comments, escapes and font-name tables pass; a
# literal with Chinese, Japanese or Korean text fails and is named with its file and line.
set -euo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-ui-literals.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/navigation" "$tree/services" "$tree/tests/navigation" "$tree/resources/strings"
cat > "$tree/navigation/Pane.cpp" <<'SRC'
// The "选项" button (a comment may quote a text).
/* 多行
   注释 */
QString Title() { return LangText(34324); }
QString Breaks() { return QStringLiteral(u" ,\uFF0C"); }
const char* kQuote = "a \" quote // not a comment";
SRC
printf 'const char16_t* kFaces[] = {u"宋体"};\n' > "$tree/services/FontStandardTables.cpp"
printf 'EXPECT_EQ(text, QStringLiteral("选项"));\n' > "$tree/tests/navigation/PaneTest.cpp"
printf '34324\t选项\n' > "$tree/resources/strings/builtin_zh_cn.tsv"
python3 "$check" "$tree" > "$tree/out" || fail "a clean tree was refused: $(cat "$tree/out")"

cases=(
    'QString Title() { return QStringLiteral("选项"); }|"选项"'
    'const char* kScopes[] = {"Current", "当前文档"};|"当前文档"'
    'QString Dash() { return QStringLiteral("、"); }|"、"'
    'QString Raw() { return QStringLiteral(R"(日本語)"); }|"日本語"'
    'QString Korean() { return QStringLiteral(u"한국어"); }|"한국어"'
)
for entry in "${cases[@]}"; do
    source_line="${entry%%|*}" literal="${entry#*|}"
    printf '// first line\n%s\n' "$source_line" > "$tree/navigation/Planted.cpp"
    if python3 "$check" "$tree" > "$tree/out"; then fail "passed: $source_line"; fi
    grep -qF "navigation/Planted.cpp:2: $literal" "$tree/out" || fail "not named: $source_line: $(cat "$tree/out")"
done
echo "PASS"
