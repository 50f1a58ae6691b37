#!/usr/bin/env python3
"""Fails when a QML or JavaScript file reads a message by a key that nothing checks.

`L10n[key]` (and `L10n.messages[key]`) look a message up by a text: a misspelt key gives
undefined in silence. A view shows a key handed over by a view-model with
`L10n.messages.text(key)`, whose keys are made with l10n::MessageKey and so checked when the
program is built, and whose unknown keys are said aloud (category "qml.l10n").

Usage: check_qml_keys.py FOLDER_OR_FILE...
Prints one line per use, "path:line: ...", and exits 1 when there is any.
"""
import os
import re
import sys

EXTENSIONS = (".qml", ".js", ".mjs")
# L10n[...], L10n.messages[...], with optional spaces and optional chaining.
UNCHECKED = re.compile(r"\bL10n(?:\s*\??\.\s*messages)?\s*(?:\?\.)?\s*\[")


def code_of(line, in_block):
    """The part of a line outside comments and quoted strings (each string kept as ""), and
    whether a block comment is still open at its end. Template literals stay: their
    substitutions are code."""
    out = []
    i = 0
    quote = None
    while i < len(line):
        c = line[i]
        if in_block:
            if line.startswith("*/", i):
                in_block = False
                i += 2
            else:
                i += 1
            continue
        if quote:
            if c == "\\":
                i += 2
                continue
            if c == quote:
                out.append(quote * 2)
                quote = None
            i += 1
            continue
        if line.startswith("//", i):
            break
        if line.startswith("/*", i):
            in_block = True
            i += 2
            continue
        if c in "\"'":
            quote = c
            i += 1
            continue
        out.append(c)
        i += 1
    return "".join(out), in_block


def uses_in(path):
    """(line number, line) of every unchecked lookup of the file."""
    found = []
    in_block = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            code, in_block = code_of(line.rstrip("\n"), in_block)
            if UNCHECKED.search(code):
                found.append((number, line.strip()))
    return found


def files_under(target):
    if os.path.isfile(target):
        yield target
        return
    for folder, dirs, files in os.walk(target):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(EXTENSIONS):
                yield os.path.join(folder, name)


def main(argv):
    if not argv:
        print("usage: check_qml_keys.py FOLDER_OR_FILE...", file=sys.stderr)
        return 2
    count = 0
    for target in argv:
        if not os.path.exists(target):
            print(f"{target}: no such file or folder", file=sys.stderr)
            return 2
        for path in files_under(target):
            for number, line in uses_in(path):
                print(f"{path}:{number}: a message looked up by an unchecked key "
                      f"(use L10n.messages.text(key) with a key made by l10n::MessageKey): {line}")
                count += 1
    if count:
        print(f"{count} unchecked message lookup(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
