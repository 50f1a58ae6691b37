#!/usr/bin/env python3
"""Checks of gen_catalogue.py on small key files: merging, fall-back and refusals."""
import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_catalogue  # noqa: E402

LANGS = gen_catalogue.LANGS


def lit(text):
    return [["lit", text]]


def six(text):
    return {lang: lit(f"{text} {lang}") for lang in LANGS}


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        os.mkdir(os.path.join(self.root, "fill"))
        self.catalogue = {
            "title": {"kind": "plain", "texts": {"fr": lit("Titre"), "ar": None}},
            "greeting": {
                "kind": "param", "params": ["name", "count"], "types": ["text", "int"],
                "texts": {lang: [["lit", "{EXAMPLE_NAME} "], ["par", "name"], ["par", "count"]] for lang in LANGS},
            },
        }
        self.fills = {"ar": {"title": lit("عنوان")}}
        self.extra = {}

    def tearDown(self):
        self.dir.cleanup()

    def run_build(self):
        def dump(name, value):
            with open(os.path.join(self.root, name), "w", encoding="utf-8") as f:
                json.dump(value, f, ensure_ascii=False)

        dump("catalogue.json", self.catalogue)
        dump("extra_keys.json", self.extra)
        for lang, fill in self.fills.items():
            dump(os.path.join("fill", f"{lang}.json"), fill)
        return gen_catalogue.build(self.root)

    def texts(self, keys, key):
        return next(k for k in keys if k["key"] == key)["texts"]

    def test_merges_fills_and_falls_back_to_french(self):
        keys, missing = self.run_build()
        title = self.texts(keys, "title")
        self.assertEqual(title["ar"], [("lit", "عنوان")])
        self.assertEqual(title["en"], [("lit", "Titre")])
        self.assertEqual(missing, {"ar": 0, "en": 1, "es": 1, "fr": 0, "it": 1, "tr": 1})
        self.assertEqual(self.texts(keys, "greeting")["fr"], [("lit", "Karim "), ("par", "name"), ("par", "count")])

    def test_check_fails_while_a_text_is_missing(self):
        self.run_build()
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            self.assertEqual(gen_catalogue.main(["--root", self.root, "--check"]), 1)
            for lang in ["en", "es", "it", "tr"]:
                self.fills[lang] = {"title": lit(f"Title {lang}")}
            self.run_build()
            self.assertEqual(gen_catalogue.main(["--root", self.root, "--check"]), 0)

    def test_extra_keys_need_six_texts_and_a_new_name(self):
        self.extra = {"cancel": {"kind": "plain", "texts": six("Annuler")}}
        keys, _ = self.run_build()
        self.assertEqual(self.texts(keys, "cancel")["tr"], [("lit", "Annuler tr")])
        del self.extra["cancel"]["texts"]["it"]
        with self.assertRaisesRegex(gen_catalogue.CatalogueError, r"cancel \[it\]: an extra key needs"):
            self.run_build()
        self.extra = {"title": {"kind": "plain", "texts": six("Titre")}}
        with self.assertRaisesRegex(gen_catalogue.CatalogueError, "repeats a key of catalogue.json"):
            self.run_build()

    def test_refuses_faulty_entries(self):
        cases = [
            ({"kind": "plain", "texts": {"fr": lit("Voir {UNKNOWN}")}}, "unknown placeholder"),
            ({"kind": "param", "params": ["n"], "types": ["int"], "texts": {"fr": lit("Sans n")}}, "is lost"),
            ({"kind": "plural", "params": ["count"], "types": ["int"], "texts": {"fr": {"one": lit("1")}}},
             "other form"),
            ({"kind": "param", "params": ["n"], "types": ["date"], "texts": {"fr": [["par", "n"]]}}, "unknown type"),
        ]
        for entry, message in cases:
            with self.subTest(message=message):
                self.catalogue["broken"] = entry
                with self.assertRaisesRegex(gen_catalogue.CatalogueError, message):
                    self.run_build()

    def test_reserved_names_take_an_underscore(self):
        self.extra = {
            "delete": {"kind": "plain", "texts": six("Supprimer")},
            "localeCode": {"kind": "plain", "texts": six("Code")},
        }
        keys, _ = self.run_build()
        names = {k["key"]: k["name"] for k in keys}
        self.assertEqual((names["delete"], names["localeCode"], names["title"]), ("delete_", "localeCode_", "title"))

    def test_generated_literals(self):
        self.assertEqual(gen_catalogue.cpp_u16('a"\\?\n\u200e\U0001F600'), 'u"a\\"\\\\\\?\\012\\u200e\\U0001f600"')
        self.assertEqual(gen_catalogue.u16_size("a\u200e\U0001F600"), 4)


if __name__ == "__main__":
    unittest.main()
