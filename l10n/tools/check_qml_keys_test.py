#!/usr/bin/env python3
"""Checks of check_qml_keys.py: which lookups it refuses, where it says they are."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_qml_keys  # noqa: E402


class CheckQmlKeysTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def run_check(self, *targets):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check_qml_keys.main(list(targets))
        return code, out.getvalue()

    def test_every_unchecked_form_is_named_by_file_and_line(self):
        path = self.write("pages/Page.qml", "\n".join([
            "Item {",
            "    property string a: L10n[key]",
            "    property string b: L10n [\"perm\" + name]",
            "    property string c: L10n.messages[key]",
            "    property string d: L10n?.[key]",
            "    property string e: `${L10n[key]}`",
            "}",
        ]) + "\n")
        code, out = self.run_check(self.root)
        self.assertEqual(code, 1)
        lines = [line for line in out.splitlines() if line.startswith(path)]
        self.assertEqual([line.split(":")[1] for line in lines], ["2", "3", "4", "5", "6"])
        self.assertIn("5 unchecked message lookup(s)", out)

    def test_checked_lookups_comments_and_texts_pass(self):
        self.write("Page.qml", "\n".join([
            "// An old page read L10n[key] here.",
            "/* and L10n[key]",
            "   there */ Item {",
            "    property string a: L10n.messages.text(key)  // not L10n[key]",
            "    property string b: \"L10n[key]\" + 'L10n[' + L10n.customersTitle",
            "    property var c: MyL10n[key]",
            "}",
        ]) + "\n")
        self.write("notes.txt", "L10n[key]\n")
        self.write("helpers.js", "function f(key) { return L10n.messages.text(key) }\n")
        self.assertEqual(self.run_check(self.root), (0, ""))

    def test_javascript_files_are_read_too(self):
        path = self.write("helpers.js", "function f(key) {\n    return L10n[key]\n}\n")
        code, out = self.run_check(self.root)
        self.assertEqual(code, 1)
        self.assertTrue(out.startswith(path + ":2:"))


if __name__ == "__main__":
    unittest.main()
