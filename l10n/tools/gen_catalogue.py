#!/usr/bin/env python3
"""Builds the C++ message catalogue from the key files of l10n/.

Inputs (all under the l10n folder given as --root):
  catalogue.json     every message key with the texts it already has (format: one object per
                     key with "kind" plain/param/plural, "params", "types" and "texts" per
                     language, each a list of ["lit", text] / ["par", name] pieces, or for
                     plural keys an object of forms zero/one/two/few/many/other).
  fill/<lang>.json   the texts that catalogue.json lacks, per language (same shape as "texts").
  extra_keys.json    keys the screens need beyond catalogue.json (same entry shape; all six
                     texts are required, no fill applies to them, a key never repeats one of
                     catalogue.json).
  app_localizations.h.in, qml/l10n.h.in
                     the fixed parts of the two generated headers; "// @NAME@" lines are
                     replaced by the generated members.

Outputs (under --out):
  l10n/app_localizations.h       AppLocalizations with one accessor per key
  l10n/catalogue_<lang>.cpp      the static text tables of one language
  l10n/qml/l10n.h                the QML singleton L10n and its L10nMessages
  l10n/message_keys.h            l10n::MessageKey, a plain message's key checked at compile time
  l10n/catalogue_keys.cpp        the plain messages by key, for texts looked up by name

A text that no file gives falls back to the French one, and the run says how many texts each
language still lacks; --check only validates and exits 1 when any text is missing.
Placeholders inside texts: {EXAMPLE_EMAIL} and {EXAMPLE_NAME} are replaced here, {SITE} is
kept as a piece that the runtime fills with the web site address.
"""
import argparse
import json
import os
import re
import sys

LANGS = ["ar", "en", "es", "fr", "it", "tr"]
CLASS_SUFFIX = {"ar": "Ar", "en": "En", "es": "Es", "fr": "Fr", "it": "It", "tr": "Tr"}
TABLE_NAME = {"ar": "kArabic", "en": "kEnglish", "es": "kSpanish", "fr": "kFrench", "it": "kItalian", "tr": "kTurkish"}
FORMS = ["zero", "one", "two", "few", "many", "other"]
FALLBACK_LANG = "fr"
EXAMPLES = {"{EXAMPLE_EMAIL}": "karim@exemple.ma", "{EXAMPLE_NAME}": "Karim"}
SITE = "{SITE}"
PLACEHOLDER = re.compile(r"\{[A-Z][A-Z_]*\}")
KEY_NAME = re.compile(r"^[a-z][A-Za-z0-9]*$")
PARAM_NAME = re.compile(r"^[a-z][A-Za-z0-9]*$")

# Piece markers of the runtime tables (l10n/catalogue_data.h).
LITERAL = -1
SITE_PIECE = -2

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if import inline int long module mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq final override
signals slots emit foreach forever
""".split())
JS_RESERVED = set("""
break case catch class const continue debugger default delete do else enum export extends
false finally for function if import in instanceof new null return super switch this throw
true try typeof var void while with yield let static implements interface package private
protected public await arguments eval
""".split())
# Members of QObject, of the generated classes and of their helpers: a key or a parameter of
# that name would hide or clash with them.
MEMBER_NAMES = set("""
objectName setObjectName objectNameChanged bindableObjectName destroyed deleteLater parent
setParent children event eventFilter installEventFilter removeEventFilter tr metaObject
staticMetaObject connect disconnect thread moveToThread timerEvent childEvent customEvent
connectNotify disconnectNotify blockSignals signalsBlocked dumpObjectInfo dumpObjectTree
property setProperty dynamicPropertyNames inherits sender senderSignalIndex receivers
isSignalConnected isWidgetType isWindowType isQuickItemType killTimer startTimer findChild
findChildren qt_metacall qt_metacast qt_static_metacall d_ptr
localeCode rightToLeft messages languageChanged setLanguage setLocale catalogue instance create
delegate supportedLocales plainAt sitePlainAt paramAt pluralAt plainByKey text
""".split())
RESERVED = CPP_KEYWORDS | JS_RESERVED | MEMBER_NAMES


class CatalogueError(Exception):
    pass


def cpp_name(name):
    """The C++ (and QML) name of a key or a parameter: a trailing underscore avoids a clash."""
    return name + "_" if name in RESERVED else name


def load_json(path, default=None):
    if default is not None and not os.path.exists(path):
        return default
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise CatalogueError(f"{path}: {e}")


def is_given(text):
    """A text counts as given unless absent, null or described in prose ("manual")."""
    if text is None:
        return False
    pieces = text if isinstance(text, list) else [p for f in text.values() for p in (f or [])]
    return not any(isinstance(p, list) and p and p[0] == "manual" for p in pieces)


def normalise_pieces(key, lang, where, pieces, params):
    """Checked pieces with the example placeholders replaced, {SITE} split out, literals joined."""
    if not isinstance(pieces, list) or not pieces:
        raise CatalogueError(f"{key} [{lang}]{where}: expected a non-empty list of pieces")
    out = []

    def add_literal(text):
        if not text:
            return
        if out and out[-1][0] == "lit":
            out[-1] = ("lit", out[-1][1] + text)
        else:
            out.append(("lit", text))

    for piece in pieces:
        if not (isinstance(piece, list) and len(piece) == 2 and isinstance(piece[1], str)):
            raise CatalogueError(f"{key} [{lang}]{where}: bad piece {piece!r}")
        tag, value = piece
        if tag == "par":
            if value not in params:
                raise CatalogueError(f"{key} [{lang}]{where}: unknown parameter {value!r}")
            out.append(("par", value))
        elif tag == "lit":
            pos = 0
            for m in PLACEHOLDER.finditer(value):
                add_literal(value[pos:m.start()])
                name = m.group(0)
                if name in EXAMPLES:
                    add_literal(EXAMPLES[name])
                elif name == SITE:
                    out.append(("site", None))
                else:
                    raise CatalogueError(f"{key} [{lang}]{where}: unknown placeholder {name}")
                pos = m.end()
            add_literal(value[pos:])
        else:
            raise CatalogueError(f"{key} [{lang}]{where}: bad piece {piece!r}")
    if not out:
        raise CatalogueError(f"{key} [{lang}]{where}: empty text")
    for tag, value in out:
        if tag == "lit" and any(0xD800 <= ord(c) <= 0xDFFF for c in value):
            raise CatalogueError(f"{key} [{lang}]{where}: lone surrogate in a text")
    return out


def check_entry(key, entry):
    if not KEY_NAME.match(key):
        raise CatalogueError(f"{key}: a key is a lower camel case name")
    if not isinstance(entry, dict) or not isinstance(entry.get("texts"), dict):
        raise CatalogueError(f"{key}: expected an object with texts")
    kind = entry.get("kind")
    params = entry.get("params", [])
    types = entry.get("types", [])
    if kind == "plain":
        if params or types:
            raise CatalogueError(f"{key}: a plain message has no parameters")
    elif kind == "param":
        if not params or len(params) != len(types):
            raise CatalogueError(f"{key}: params and types must name the same parameters")
    elif kind == "plural":
        if params != ["count"] or types != ["int"]:
            raise CatalogueError(f"{key}: a plural message has one whole-number parameter, count")
    else:
        raise CatalogueError(f"{key}: unknown kind {kind!r}")
    if len(set(params)) != len(params):
        raise CatalogueError(f"{key}: a parameter is named twice")
    for name, type_ in zip(params, types):
        if not PARAM_NAME.match(name):
            raise CatalogueError(f"{key}: bad parameter name {name!r}")
        if type_ not in ("text", "int"):
            raise CatalogueError(f"{key}: parameter {name!r} has unknown type {type_!r}")
    for lang in entry["texts"]:
        if lang not in LANGS:
            raise CatalogueError(f"{key}: unknown language {lang!r}")


def normalise_text(key, lang, entry, text):
    params = entry.get("params", [])
    if entry["kind"] == "plural":
        if not isinstance(text, dict):
            raise CatalogueError(f"{key} [{lang}]: a plural message needs an object of forms")
        forms = {}
        for form, pieces in text.items():
            if form not in FORMS:
                raise CatalogueError(f"{key} [{lang}]: unknown plural form {form!r}")
            forms[form] = normalise_pieces(key, lang, f" ({form})", pieces, params)
        if "other" not in forms:
            raise CatalogueError(f"{key} [{lang}]: a plural message needs its other form")
        return forms
    pieces = normalise_pieces(key, lang, "", text, params)
    if entry["kind"] == "param":
        used = {value for tag, value in pieces if tag == "par"}
        lost = [p for p in params if p not in used]
        if lost:
            raise CatalogueError(f"{key} [{lang}]: parameter {lost[0]!r} is lost")
    return pieces


def build(root):
    """The merged catalogue: a list of keys (sorted) with their texts in every language, and the
    count of texts that fell back to French, per language."""
    catalogue = load_json(os.path.join(root, "catalogue.json"))
    extra = load_json(os.path.join(root, "extra_keys.json"), default={})
    fills = {lang: load_json(os.path.join(root, "fill", f"{lang}.json"), default={}) for lang in LANGS}
    if not isinstance(catalogue, dict) or not isinstance(extra, dict):
        raise CatalogueError("catalogue.json and extra_keys.json hold one object of keys")
    for key in extra:
        if key in catalogue:
            raise CatalogueError(f"{key}: extra_keys.json repeats a key of catalogue.json")
        check_entry(key, extra[key])
        for lang in LANGS:
            if not is_given(extra[key]["texts"].get(lang)):
                raise CatalogueError(f"{key} [{lang}]: an extra key needs its text in all six languages")
    for key in catalogue:
        check_entry(key, catalogue[key])
    for lang in LANGS:
        for key in fills[lang]:
            if key not in catalogue:
                raise CatalogueError(f"{key} [{lang}]: fill/{lang}.json names a key outside catalogue.json")
            if is_given(catalogue[key]["texts"].get(lang)):
                raise CatalogueError(f"{key} [{lang}]: fill/{lang}.json repeats a text of catalogue.json")

    missing = {lang: 0 for lang in LANGS}
    keys = []
    names = {}
    for key in sorted(set(catalogue) | set(extra)):
        entry = catalogue.get(key) or extra[key]
        texts = {}
        for lang in LANGS:
            text = entry["texts"].get(lang)
            if not is_given(text):
                text = fills[lang].get(key)
            if text is not None:
                texts[lang] = normalise_text(key, lang, entry, text)
        if FALLBACK_LANG not in texts:
            raise CatalogueError(f"{key}: no text in any language to fall back on")
        for lang in LANGS:
            if lang not in texts:
                missing[lang] += 1
                texts[lang] = texts[FALLBACK_LANG]
        name = cpp_name(key)
        if name in names:
            raise CatalogueError(f"{key}: its C++ name {name} is taken by {names[name]}")
        names[name] = key
        keys.append({
            "key": key,
            "name": name,
            "kind": entry["kind"],
            "params": entry.get("params", []),
            "types": entry.get("types", []),
            "texts": texts,
        })
    # A plain message that holds the web site address is assembled at run time.
    for k in keys:
        if k["kind"] == "plain" and any(tag == "site" for lang in LANGS for tag, _ in k["texts"][lang]):
            k["kind"] = "sitePlain"
    return keys, missing


# ---- C++ output -------------------------------------------------------------------------------

def cpp_u16(text):
    out = []
    for ch in text:
        cp = ord(ch)
        if ch in '"\\?':
            out.append("\\" + ch)
        elif 0x20 <= cp < 0x7F:
            out.append(ch)
        elif cp < 0x20 or cp == 0x7F:
            out.append("\\%03o" % cp)
        elif cp <= 0xFFFF:
            out.append("\\u%04x" % cp)
        else:
            out.append("\\U%08x" % cp)
    return 'u"' + "".join(out) + '"'


def u16_size(text):
    return sum(2 if ord(c) > 0xFFFF else 1 for c in text)


def comment_text(k):
    """The French text of a key on one line, for the comment above its accessor."""
    def flat(pieces):
        return "".join(v if t == "lit" else ("{" + v + "}" if t == "par" else "{SITE}") for t, v in pieces)

    fr = k["texts"]["fr"]
    if k["kind"] == "plural":
        text = " | ".join(f"{form}: {flat(fr[form])}" for form in FORMS if form in fr)
    else:
        text = flat(fr)
    text = "".join(" " if ord(c) < 0x20 else c for c in text)
    if len(text) > 96:
        text = text[:95] + "…"
    return text.rstrip("\\")


def signature(k):
    args = []
    for name, type_ in zip(k["params"], k["types"]):
        args.append(("qint64 " if type_ == "int" else "const QString& ") + cpp_name(name))
    return ", ".join(args)


def call_args(k):
    return ", ".join(cpp_name(name) for name in k["params"])


def indexed(keys):
    """Index of each key in the table of its kind."""
    counters = {}
    out = []
    for k in keys:
        i = counters.get(k["kind"], 0)
        counters[k["kind"]] = i + 1
        out.append((k, i))
    return out, counters


def accessor_members(keys):
    lines = []
    for k, i in indexed(keys)[0]:
        lines.append(f"  // fr: {comment_text(k)}")
        name = k["name"]
        if k["kind"] == "plain":
            lines.append(f"  QString {name}() const {{ return plainAt({i}); }}")
        elif k["kind"] == "sitePlain":
            lines.append(f"  QString {name}() const {{ return sitePlainAt({i}); }}")
        elif k["kind"] == "plural":
            lines.append(f"  QString {name}(qint64 count) const {{ return pluralAt({i}, count); }}")
        else:
            args = []
            for pname, type_ in zip(k["params"], k["types"]):
                arg = cpp_name(pname)
                args.append(f"QString::number({arg})" if type_ == "int" else arg)
            lines.append(f"  QString {name}({signature(k)}) const {{ return paramAt({i}, {{{', '.join(args)}}}); }}")
    return "\n".join(lines)


def language_source(keys, lang):
    pieces = []  # C++ initialisers of the one piece array
    plain, site_plain, param, plural = [], [], [], []

    def piece_list(items):
        start = len(pieces)
        for tag, value in items:
            if tag == "lit":
                pieces.append(f"{{{cpp_u16(value)}, {u16_size(value)}, {LITERAL}}}")
            elif tag == "site":
                pieces.append(f"{{nullptr, 0, {SITE_PIECE}}}")
            else:
                pieces.append(f"{{nullptr, 0, {k['params'].index(value)}}}")
        return f"{{kPieces + {start}, {len(items)}}}"

    for k in keys:
        text = k["texts"][lang]
        if k["kind"] == "plain":
            value = text[0][1]
            plain.append(f"    {{{cpp_u16(value)}, {u16_size(value)}}},")
        elif k["kind"] == "sitePlain":
            site_plain.append(f"    {piece_list(text)},")
        elif k["kind"] == "param":
            param.append(f"    {piece_list(text)},")
        else:
            forms = ", ".join(piece_list(text[form]) if form in text else "{nullptr, 0}" for form in FORMS)
            plural.append(f"    {{{{{forms}}}}},")

    def array(type_, name, rows):
        if not rows:
            return f"constexpr const {type_}* {name} = nullptr;\n"
        return f"constexpr {type_} {name}[] = {{\n" + "\n".join(rows) + "\n};\n"

    piece_rows = [f"    {p}," for p in pieces]
    return (
        "// Generated by l10n/tools/gen_catalogue.py from the l10n key files: do not edit.\n"
        f"// The texts of the language \"{lang}\".\n"
        "// clang-format off\n"
        '#include "l10n/catalogue_data.h"\n\n'
        "namespace l10n {\n"
        "namespace {\n\n"
        + array("Piece", "kPieces", piece_rows) + "\n"
        + array("Literal", "kPlain", plain) + "\n"
        + array("PieceList", "kSitePlain", site_plain) + "\n"
        + array("PieceList", "kParam", param) + "\n"
        + array("PluralForms", "kPlural", plural) + "\n"
        "}  // namespace\n\n"
        f"const LanguageTable {TABLE_NAME[lang]} = {{u\"{lang}\", kPlain, kSitePlain, kParam, kPlural}};\n\n"
        "}  // namespace l10n\n"
    )


def qml_properties(keys):
    lines = []
    for k in keys:
        if k["kind"] in ("plain", "sitePlain"):
            n = k["name"]
            lines.append(f"  Q_PROPERTY(QString {n} READ {n} NOTIFY languageChanged FINAL)")
    return "\n".join(lines)


def qml_readers(keys):
    lines = []
    for k in keys:
        if k["kind"] in ("plain", "sitePlain"):
            n = k["name"]
            lines.append(f"  QString {n}() const {{ return catalogue_->{n}(); }}")
    return "\n".join(lines)


def qml_invokables(keys):
    lines = []
    for k in keys:
        n = k["name"]
        if k["kind"] == "plural":
            lines.append(f"  Q_INVOKABLE QString {n}(qint64 count) const {{ return catalogue().{n}(count); }}")
        elif k["kind"] == "param":
            lines.append(f"  Q_INVOKABLE QString {n}({signature(k)}) const {{ return catalogue().{n}({call_args(k)}); }}")
    return "\n".join(lines)


def plain_keys(keys):
    """The keys of the messages without parameters (plain and site plain), sorted, with their
    accessor names."""
    return sorted((k for k in keys if k["kind"] in ("plain", "sitePlain")), key=lambda k: k["key"].encode("utf-8"))


def message_keys_header(keys):
    names = ",\n".join(f'    "{k["key"]}"' for k in plain_keys(keys))
    return (
        "// Generated by l10n/tools/gen_catalogue.py from the l10n key files: do not edit.\n"
        "// clang-format off\n"
        "#pragma once\n\n"
        "// A key of a plain message (one without parameters), for code that hands a message on by\n"
        "// its name (a view-model telling its view which text to show). It is checked when the\n"
        "// program is built: MessageKey(\"customersTitel\") does not compile.\n\n"
        "#include <QtCore/QString>\n\n"
        "#include <algorithm>\n"
        "#include <iterator>\n"
        "#include <string_view>\n\n"
        "namespace l10n {\n"
        "namespace detail {\n\n"
        "// Sorted by their bytes.\n"
        "inline constexpr std::string_view kPlainKeys[] = {\n" + names + "\n};\n\n"
        "consteval bool isPlainKey(std::string_view key) {\n"
        "  return std::binary_search(std::begin(kPlainKeys), std::end(kPlainKeys), key);\n"
        "}\n\n"
        "}  // namespace detail\n\n"
        "class MessageKey {\n"
        " public:\n"
        "  // No message: an empty key.\n"
        "  constexpr MessageKey() = default;\n"
        "  // A key of the catalogue; any other text stops the build here.\n"
        "  consteval MessageKey(const char* key) : key_(key) {\n"
        "    if (!detail::isPlainKey(key)) throw \"not the key of a plain message of the catalogue\";\n"
        "  }\n\n"
        "  constexpr bool isEmpty() const { return key_[0] == 0; }\n"
        "  constexpr const char* name() const { return key_; }\n"
        "  QString toString() const { return QString::fromLatin1(key_); }\n"
        "  friend constexpr bool operator==(MessageKey a, MessageKey b) {\n"
        "    return std::string_view(a.key_) == std::string_view(b.key_);\n"
        "  }\n"
        "  // The key's name on a stream (test output, logs).\n"
        "  template <class Stream>\n"
        "  friend auto operator<<(Stream& out, MessageKey k) -> decltype(out << \"\") {\n"
        "    return out << k.key_;\n"
        "  }\n\n"
        " private:\n"
        "  const char* key_ = \"\";\n"
        "};\n\n"
        "}  // namespace l10n\n"
    )


def catalogue_keys_source(keys):
    rows = ",\n".join(f'    {{u"{k["key"]}", &AppLocalizations::{k["name"]}}}' for k in plain_keys(keys))
    return (
        "// Generated by l10n/tools/gen_catalogue.py from the l10n key files: do not edit.\n"
        "// clang-format off\n"
        '#include "l10n/app_localizations.h"\n'
        '#include "l10n/message_keys.h"\n\n'
        "#include <algorithm>\n"
        "#include <iterator>\n\n"
        "namespace {\n\n"
        "struct Entry {\n"
        "  QStringView key;\n"
        "  QString (AppLocalizations::*text)() const;\n"
        "};\n\n"
        "// Sorted by key (the keys are ASCII, so UTF-16 order is byte order).\n"
        "const Entry kEntries[] = {\n" + rows + "\n};\n\n"
        "}  // namespace\n\n"
        "std::optional<QString> AppLocalizations::plainByKey(QStringView key) const {\n"
        "  const auto* found = std::lower_bound(std::begin(kEntries), std::end(kEntries), key,\n"
        "                                       [](const Entry& e, QStringView k) { return e.key < k; });\n"
        "  if (found == std::end(kEntries) || found->key != key) return std::nullopt;\n"
        "  return (this->*(found->text))();\n"
        "}\n\n"
        "QString AppLocalizations::text(l10n::MessageKey key) const {\n"
        "  if (key.isEmpty()) return {};\n"
        "  return plainByKey(QString::fromLatin1(key.name())).value_or(QString());\n"
        "}\n"
    )


def fill_template(path, parts):
    with open(path, encoding="utf-8") as f:
        template = f.read()
    for name, text in parts.items():
        marker = re.compile(r"^[ \t]*// @" + name + r"@[ \t]*$", re.M)
        if len(marker.findall(template)) != 1:
            raise CatalogueError(f"{path}: expected one line // @{name}@")
        template = marker.sub(lambda _: text, template)
    return template


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def generate(root, out, keys):
    banner = "// Generated by l10n/tools/gen_catalogue.py from {}: edit that file and the l10n key files.\n"
    write(os.path.join(out, "l10n", "app_localizations.h"),
          banner.format("l10n/app_localizations.h.in")
          + fill_template(os.path.join(root, "app_localizations.h.in"), {"MEMBERS": accessor_members(keys)}))
    for lang in LANGS:
        write(os.path.join(out, "l10n", f"catalogue_{lang}.cpp"), language_source(keys, lang))
    write(os.path.join(out, "l10n", "message_keys.h"), message_keys_header(keys))
    write(os.path.join(out, "l10n", "catalogue_keys.cpp"), catalogue_keys_source(keys))
    write(os.path.join(out, "l10n", "qml", "l10n.h"),
          banner.format("l10n/qml/l10n.h.in")
          + fill_template(os.path.join(root, "qml", "l10n.h.in"), {
              "PROPERTIES": qml_properties(keys),
              "READERS": qml_readers(keys),
              "INVOKABLES": qml_invokables(keys),
          }))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the l10n folder")
    parser.add_argument("--out", help="folder of the generated files")
    parser.add_argument("--check", action="store_true", help="validate only; fail when a text is missing")
    args = parser.parse_args(argv)
    try:
        keys, missing = build(args.root)
        if not args.check:
            if not args.out:
                parser.error("--out is required unless --check is given")
            generate(args.root, args.out, keys)
    except CatalogueError as e:
        print(f"gen_catalogue: {e}", file=sys.stderr)
        return 2
    counts = ", ".join(f"{lang} {missing[lang]}" for lang in LANGS)
    print(f"l10n catalogue: {len(keys)} keys; texts still missing (French shown instead): {counts}")
    if args.check and any(missing.values()):
        print("gen_catalogue: every key needs its text in all six languages", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
