#!/usr/bin/env python3
"""Generates the C++ row structs, change sets and table classes from a table declaration file.

usage: gen_tables.py <declarations.tables> <out.h> <out.cpp> <include path of out.h>

Declaration file, one table after another:

    table <sql_name> [row=<RowClass>] [declared=<Name>] [base=sync] [synced] [pk=a,b]
      <column> <kind>[?] [default=<SQL literal>] [constraint=<clause>] [len=<min>..<max>] [field=<name>] [secret]
    index <field> <CREATE INDEX statement>

kind: text, int, bool (a flag, stored 0/1 under a CHECK), date (whole seconds); "?" allows NULL.
base=sync puts id (text, the primary key), created_at and updated_at (dates) first.
secret marks a column whose value is a credential (a password or PIN hash, a token): the text forms
of the row and of the change set show whether it holds a value, never the value.
Words are split as by a shell, so quote a clause with blanks: constraint="REFERENCES tenants (id)".
A "#" starts a comment.
"""
import shlex
import sys

KINDS = {
    # kind: (C++ type, ColumnKind, to stored, from row required, from row optional)
    "text": ("QString", "text", "fromText", "text", "optText"),
    "int": ("qint64", "integer", "fromInteger", "integer", "optInteger"),
    "bool": ("bool", "flag", "fromFlag", "flag", "optFlag"),
    "date": ("QDateTime", "date", "fromDate", "date", "optDate"),
}


def camel(name):
    parts = name.split("_")
    return parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])


def upper_camel(name):
    return "".join(p[:1].upper() + p[1:] for p in name.split("_"))


class Column:
    def __init__(self, sql, kind, nullable, default=None, constraint=None, length=None, field=None, secret=False):
        if kind not in KINDS:
            raise SystemExit(f"unknown kind {kind!r} for column {sql}")
        self.sql = sql
        self.kind = kind
        self.nullable = nullable
        self.default = default
        self.constraint = constraint
        if kind == "bool":
            check = f'CHECK ("{sql}" IN (0, 1))'
            self.constraint = check if not constraint else f"{constraint} {check}"
        self.min, self.max = -1, -1
        if length:
            lo, hi = length.split("..")
            self.min = int(lo) if lo else -1
            self.max = int(hi) if hi else -1
        self.field = field or camel(sql)
        self.secret = secret

    @property
    def show(self):
        """The expression that gives the field's text form."""
        return f"stored::{'showSecret' if self.secret else 'show'}({self.field})"

    @property
    def required(self):
        return not self.nullable and self.default is None

    @property
    def cpp(self):
        t = KINDS[self.kind][0]
        return f"std::optional<{t}>" if self.nullable else t


class Table:
    def __init__(self, sql, opts):
        self.sql = sql
        self.declared = opts.get("declared", upper_camel(sql))
        self.row = opts["row"]
        self.synced = "synced" in opts
        self.columns = []
        self.pk = opts["pk"].split(",") if "pk" in opts else None
        if opts.get("base") == "sync":
            self.columns += [Column("id", "text", False), Column("created_at", "date", False),
                             Column("updated_at", "date", False)]
            self.pk = self.pk or ["id"]

    def finish(self):
        if not self.pk:
            raise SystemExit(f"table {self.sql} has no primary key")
        names = [c.sql for c in self.columns]
        for k in self.pk:
            if k not in names:
                raise SystemExit(f"table {self.sql}: key column {k} is not declared")


def parse(path):
    tables, indexes = [], []
    current = None
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            words = shlex.split(line)
            if words[0] == "table":
                if current:
                    current.finish()
                opts = {}
                for w in words[2:]:
                    k, _, v = w.partition("=")
                    opts[k] = v
                if "row" not in opts:
                    raise SystemExit(f"{path}:{lineno}: table needs row=<RowClass>")
                current = Table(words[1], opts)
                tables.append(current)
            elif words[0] == "index":
                indexes.append((words[1], " ".join(words[2:])))
            else:
                if current is None:
                    raise SystemExit(f"{path}:{lineno}: column outside a table")
                name, kind = words[0], words[1]
                nullable = kind.endswith("?")
                kind = kind.rstrip("?")
                opts = {}
                for w in words[2:]:
                    k, _, v = w.partition("=")
                    opts[k] = v
                unknown = set(opts) - {"default", "constraint", "len", "field", "secret"}
                if unknown:
                    raise SystemExit(f"{path}:{lineno}: unknown column option {sorted(unknown)[0]!r}")
                current.columns.append(Column(name, kind, nullable, opts.get("default"), opts.get("constraint"),
                                              opts.get("len"), opts.get("field"), "secret" in opts))
    if current:
        current.finish()
    return tables, indexes


def cstr(s):
    if s is None:
        return "nullptr"
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def index_name(statement):
    words = statement.split()
    i = words.index("INDEX") if "INDEX" in words else words.index("index")
    return words[i + 1]


def header(tables, indexes, source):
    out = [f"// Generated from {source} by core/db/tools/gen_tables.py: edit the declarations, not this file.",
           "#pragma once", "", '#include "core/db/table.h"', ""]
    for t in tables:
        out.append(f"struct {t.row} {{")
        for c in t.columns:
            out.append(f"  {c.cpp} {c.field}{{}};")
        out += [
            "",
            f"  static {t.row} fromRow(const SqlRow& row, QStringView prefix = {{}});",
            "  QString toString() const;",
            "  Json toJson() const;",
            f"  bool operator==(const {t.row}&) const = default;",
            "};",
            "",
            f"struct {t.declared}Companion {{",
        ]
        for c in t.columns:
            out.append(f"  Value<{c.cpp}> {c.field};")
        out += ["  Value<qint64> rowid;", ""]
        req = [c for c in t.columns if c.required]
        args = ", ".join(f"{c.cpp} {c.field}" for c in req)
        out += [
            f"  // The columns that are NOT NULL without a default; every other field stays absent.",
            f"  static {t.declared}Companion insert({args});",
            "  ColumnValues toColumns() const;",
            "  QString toString() const;",
            f"  bool operator==(const {t.declared}Companion&) const = default;",
            "};",
            "",
            f"struct {t.declared}Table {{",
            f"  using Row = {t.row};",
            f"  using Companion = {t.declared}Companion;",
            "  static const TableInfo& info();",
            "};",
            "",
        ]
    if indexes:
        out.append("struct IndexInfo;")
        for field, stmt in indexes:
            out.append(f"extern const IndexInfo {field};")
        out.append("")
    return "\n".join(out) + "\n"


def source(tables, indexes, include, source):
    out = [f"// Generated from {source} by core/db/tools/gen_tables.py: edit the declarations, not this file.",
           f'#include "{include}"', ""]
    if indexes:
        out += ['#include "core/db/index_info.h"', ""]
    for t in tables:
        # table info
        out.append(f"const TableInfo& {t.declared}Table::info() {{")
        out.append("  static const TableInfo table{")
        out.append(f"      {cstr(t.sql)}, {cstr(t.declared)}, {cstr(t.row)},")
        out.append("      {")
        for c in t.columns:
            out.append(f"          {{{cstr(c.sql)}, {cstr(c.field)}, ColumnKind::{KINDS[c.kind][1]}, "
                       f"{'true' if c.nullable else 'false'}, {cstr(c.default)}, {cstr(c.constraint)}, "
                       f"{c.min}, {c.max}}},")
        out.append("      },")
        out.append("      {" + ", ".join(cstr(k) for k in t.pk) + "},")
        out.append(f"      {'true' if t.synced else 'false'}}};")
        out.append("  return table;")
        out.append("}")
        out.append("")
        # row mapping
        out.append(f"{t.row} {t.row}::fromRow(const SqlRow& row, QStringView prefix) {{")
        out.append("  static const char* const columns[] = {" + ", ".join(cstr(c.sql) for c in t.columns) + "};")
        out.append("  const stored::RowReader in(row, prefix, columns);")
        out.append(f"  {t.row} r;")
        for i, c in enumerate(t.columns):
            fn = KINDS[c.kind][4] if c.nullable else KINDS[c.kind][3]
            out.append(f"  r.{c.field} = in.{fn}({i});")
        out.append("  return r;")
        out.append("}")
        out.append("")
        out.append(f"QString {t.row}::toString() const {{")
        parts = " + QStringLiteral(\", \") + ".join(
            f"QStringLiteral(\"{c.field}: \") + {c.show}" for c in t.columns)
        out.append(f"  return QStringLiteral(\"{t.row}(\") + {parts} + QLatin1Char(')');")
        out.append("}")
        out.append("")
        out.append(f"Json {t.row}::toJson() const {{")
        out.append("  Json j = Json::object();")
        for c in t.columns:
            out.append(f"  j[{cstr(c.field)}] = stored::json({c.field});")
        out.append("  return j;")
        out.append("}")
        out.append("")
        # companion
        req = [c for c in t.columns if c.required]
        args = ", ".join(f"{c.cpp} {c.field}" for c in req)
        out.append(f"{t.declared}Companion {t.declared}Companion::insert({args}) {{")
        out.append(f"  {t.declared}Companion c;")
        for c in req:
            out.append(f"  c.{c.field} = std::move({c.field});")
        out.append("  return c;")
        out.append("}")
        out.append("")
        out.append(f"ColumnValues {t.declared}Companion::toColumns() const {{")
        out.append(f"  const auto& columns = {t.declared}Table::info().columns;")
        out.append("  ColumnValues values;")
        for i, c in enumerate(t.columns):
            out.append(f"  if ({c.field}.present()) values.push_back({{&columns[{i}], "
                       f"stored::{KINDS[c.kind][2]}({c.field}.value())}});")
        out.append("  return values;")
        out.append("}")
        out.append("")
        out.append(f"QString {t.declared}Companion::toString() const {{")
        parts = " + QStringLiteral(\", \") + ".join(
            f"QStringLiteral(\"{c.field}: \") + {c.show}" for c in t.columns)
        out.append(f"  return QStringLiteral(\"{t.declared}Companion(\") + {parts} + "
                   f"QStringLiteral(\", rowid: \") + stored::show(rowid) + QLatin1Char(')');")
        out.append("}")
        out.append("")
    for field, stmt in indexes:
        out.append(f"const IndexInfo {field}{{{cstr(index_name(stmt))}, {cstr(stmt)}}};")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    decl, out_h, out_cpp, include = sys.argv[1:]
    tables, indexes = parse(decl)
    name = "core/db/tables/" + decl.replace("\\", "/").split("/")[-1]
    with open(out_h, "w", encoding="utf-8") as f:
        f.write(header(tables, indexes, name))
    with open(out_cpp, "w", encoding="utf-8") as f:
        f.write(source(tables, indexes, include, name))


if __name__ == "__main__":
    main()
