#!/usr/bin/env python3
"""Checks the hand-written texts in l10n/fill/<lang>.json against l10n/catalogue.json.

A fill file maps a message key to its text in that language, in the same shape as the
catalogue's texts: a list of pieces ["lit", text] / ["par", name] for plain and parameter
messages, an object of plural forms (zero, one, two, few, many, other) for plural messages.
It holds exactly the keys whose text the catalogue lacks in that language (absent, null or
described in prose by a "manual" piece).

usage: check_fill.py [lang ...]      (all six when none given)
Exit status 1 when anything is wrong; prints one line per problem and a count of gaps.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
LANGS = ["ar", "en", "es", "fr", "it", "tr"]
PLACEHOLDERS = ["{EXAMPLE_EMAIL}", "{EXAMPLE_NAME}", "{SITE}"]
FORMS = ["zero", "one", "two", "few", "many", "other"]
REQUIRED_FORMS = {"ar": FORMS}


def needs_text(entry, lang):
    text = entry["texts"].get(lang)
    if text is None:
        return True
    pieces = text if isinstance(text, list) else [p for f in text.values() for p in f]
    return any(p[0] == "manual" for p in pieces)


def pieces_problems(key, lang, pieces, params, where):
    out = []
    if not isinstance(pieces, list) or not pieces:
        return [f"{key} [{lang}]{where}: expected a non-empty list of pieces"]
    for p in pieces:
        if not (isinstance(p, list) and len(p) == 2 and p[0] in ("lit", "par") and isinstance(p[1], str)):
            out.append(f"{key} [{lang}]{where}: bad piece {p!r}")
        elif p[0] == "par" and p[1] not in params:
            out.append(f"{key} [{lang}]{where}: unknown parameter {p[1]!r}")
        elif p[0] == "lit":
            if "\u00a0" in p[1]:
                out.append(f"{key} [{lang}]{where}: no-break space inside a text")
            if p[1].strip() in ("—", ""):
                if p[1] == "":
                    out.append(f"{key} [{lang}]{where}: empty literal")
                else:
                    out.append(f"{key} [{lang}]{where}: placeholder dash instead of a text")
    return out


def literal_text(pieces):
    return "".join(p[1] for p in pieces if p[0] == "lit")


def reference_pieces(entry):
    """Some given text of the key, French first, to compare placeholders with."""
    for lang in ["fr", "en", "es", "it", "tr", "ar"]:
        if not needs_text(entry, lang):
            t = entry["texts"][lang]
            return t if isinstance(t, list) else [p for f in t.values() for p in f]
    return []


def check(lang, catalogue):
    problems = []
    path = os.path.join(ROOT, "fill", f"{lang}.json")
    fill = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            fill = json.load(f)
    gaps = 0
    for key in fill:
        if key not in catalogue:
            problems.append(f"{key} [{lang}]: not a catalogue key")
        elif not needs_text(catalogue[key], lang):
            problems.append(f"{key} [{lang}]: the catalogue already gives this text")
    for key, entry in catalogue.items():
        if not needs_text(entry, lang):
            continue
        if key not in fill:
            gaps += 1
            continue
        text = fill[key]
        params = entry.get("params", [])
        ref = literal_text(reference_pieces(entry))
        if entry["kind"] == "plural":
            if not isinstance(text, dict):
                problems.append(f"{key} [{lang}]: plural message needs an object of forms")
                continue
            for form in text:
                if form not in FORMS:
                    problems.append(f"{key} [{lang}]: unknown plural form {form!r}")
            for form in REQUIRED_FORMS.get(lang, ["one", "other"]):
                if form not in text:
                    problems.append(f"{key} [{lang}]: plural form {form!r} missing")
            for form, pieces in text.items():
                problems += pieces_problems(key, lang, pieces, params, f" ({form})")
            if "other" in text and not any(p == ["par", "count"] for p in text["other"]):
                problems.append(f"{key} [{lang}]: the other form must show the count")
            flat = [p for f in text.values() for p in f]
        else:
            problems += pieces_problems(key, lang, text, params, "")
            flat = text if isinstance(text, list) else []
            used = {p[1] for p in flat if isinstance(p, list) and p and p[0] == "par"}
            for name in params:
                if name not in used:
                    problems.append(f"{key} [{lang}]: parameter {name!r} is lost")
        lit = literal_text([p for p in flat if isinstance(p, list) and len(p) == 2])
        for ph in PLACEHOLDERS:
            if ph in ref and ph not in lit:
                problems.append(f"{key} [{lang}]: placeholder {ph} is lost")
    return problems, gaps


def main():
    langs = sys.argv[1:] or LANGS
    with open(os.path.join(ROOT, "catalogue.json"), encoding="utf-8") as f:
        catalogue = json.load(f)
    bad = False
    for lang in langs:
        problems, gaps = check(lang, catalogue)
        for p in problems:
            print(p)
        print(f"{lang}: {gaps} texts still missing, {len(problems)} problems")
        bad = bad or bool(problems)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
