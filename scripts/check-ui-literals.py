#!/usr/bin/env python3
"""Fails when a string literal in the program's source holds Chinese, Japanese or Korean text.

Every text a user sees comes from the language service (services/LangService.h): the built-in
table resources/strings/builtin_zh_cn.tsv and the language files under resources/lang/. A text
written into the code would show in that language whatever language the user chose.

Usage: scripts/check-ui-literals.py [SOURCE_ROOT]   (default: the repository this script lives in)
Comments are not texts and are not checked; resources/, tests/ and build folders are skipped.
"""
import os
import re
import sys

# Font family names are names, not texts: fontconfig matches a face by the name it was given.
FONT_NAME_TABLES = {
    "services/FontStandardTables.cpp",
    "services/FontconfigCatalog.cpp",
    "services/SystemFontList.cpp",
}
SKIPPED_FOLDERS = {"resources", "tests", ".git"}
# CJK punctuation, kana, unified ideographs (with extension A), Hangul and full-width forms.
CJK = re.compile("[\u3000-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uac00-\ud7af\uff00-\uffef]")
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc")


def literals(text):
    """Yields (line, literal body) for every string and character literal outside comments."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")) \
                or (c in "uUL8" and re.match(r'(?:u8|u|U|L)R"', text[i:i + 4])):
            start = text.index('"', i)
            paren = text.index("(", start)
            closing = ")" + text[start + 1:paren] + '"'
            body_end = text.find(closing, paren)
            body_end = n if body_end < 0 else body_end
            end = min(n, body_end + len(closing))
            yield line, text[paren + 1:body_end]
            line += text.count("\n", i, end)
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            yield line, text[i + 1:j]
            i = j + 1
        else:
            i += 1


def check(root):
    found = []
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        top = rel_folder.split(os.sep)[0]
        if top in SKIPPED_FOLDERS or top.startswith("build"):
            dirs[:] = []
            continue
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            rel = os.path.normpath(os.path.join(rel_folder, name)).replace(os.sep, "/")
            if rel in FONT_NAME_TABLES:
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as source:
                text = source.read()
            for line, body in literals(text):
                if CJK.search(body):
                    found.append(f'{rel}:{line}: "{body}"')
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = check(root)
    for entry in found:
        print(entry)
    if found:
        print(f"{len(found)} literal(s) with CJK text: give each a text id and fetch it from the language service.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
