#!/usr/bin/env python3
"""Imports the HTML flavour of both copy commands into a real LibreOffice Calc
(headless, with the import filter its clipboard paste uses, in a profile of
its own) and reads every cell back with openpyxl: a plain decimal must arrive
as a number whose format shows it as typed (20.50), every other text as the
same text (007, =1+1, 1-2), an empty cell empty. It runs under a Chinese and
a German locale (decimal comma), and checks the shown texts through a CSV
export as well."""
import csv
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import headless_office  # noqa: E402

SOFFICE_SECONDS = 120
PLAIN_DECIMAL = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?")
FLAVOURS = ("grid", "long_form")


def is_plain_decimal(text):
    if not PLAIN_DECIMAL.fullmatch(text) or sum(ch.isdigit() for ch in text) > 15:
        return False
    return not (text.startswith("-") and set(text) <= set("-0."))


def number_format(text):
    return "0" if "." not in text else "0." + "0" * (len(text) - text.index(".") - 1)


def shown_alike_in_general(text):
    """General shows a decimal without trailing zeros as typed (23.1, 0.5)."""
    return "." in text and not text.endswith("0")


def convert(soffice, sources, target, out_dir, profile, locale):
    env = dict(os.environ, LC_ALL=locale, LANG=locale, SAL_USE_VCLPLUGIN="svp")
    headless_office.convert(soffice, profile,
                            ["--infilter=HTML (StarCalc)", "--convert-to", target, "--outdir", out_dir] + sources,
                            SOFFICE_SECONDS, env=env)


def check_workbook(path, expected, label):
    failures = []
    sheet = openpyxl.load_workbook(path).active
    for r, row in enumerate(expected, start=1):
        for c, text in enumerate(row, start=1):
            cell = sheet.cell(row=r, column=c)
            where = "%s %s" % (label, cell.coordinate)
            if text == "":
                if cell.value is not None:
                    failures.append("%s: %r should be empty" % (where, cell.value))
            elif is_plain_decimal(text):
                if cell.data_type != "n" or cell.value != float(text):
                    failures.append("%s: %r should be the number %s" % (where, cell.value, text))
                elif cell.number_format != number_format(text) and not (
                        cell.number_format == "General" and shown_alike_in_general(text)):
                    failures.append("%s: %s shown with format %r" % (where, text, cell.number_format))
            elif cell.data_type != "s" or cell.value != text:
                failures.append("%s: %r (%s) should be the text %r" % (where, cell.value, cell.data_type, text))
    return failures


def check_shown_texts(path, expected, label):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    failures = []
    for r, row in enumerate(expected):
        shown = rows[r] if r < len(rows) else []
        shown = shown + [""] * (len(row) - len(shown))
        if shown[:len(row)] != row:
            failures.append("%s row %d shows %r, typed %r" % (label, r + 1, shown[:len(row)], row))
    return failures


def main():
    soffice, sample_writer, out_dir = sys.argv[1:4]
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    subprocess.run([sample_writer, out_dir], check=True, timeout=60)
    with open(os.path.join(out_dir, "expected.json"), encoding="utf-8") as f:
        expected = json.load(f)
    sources = [os.path.join(out_dir, name + ".html") for name in FLAVOURS]
    failures = []
    with tempfile.TemporaryDirectory(prefix="lo-profile-") as profiles:
        for locale in ("zh_CN.UTF-8", "de_DE.UTF-8"):
            converted = os.path.join(out_dir, locale)
            os.makedirs(converted)
            profile = os.path.join(profiles, locale)
            convert(soffice, sources, "xlsx", converted, profile, locale)
            for name in FLAVOURS:
                failures += check_workbook(os.path.join(converted, name + ".xlsx"), expected[name],
                                           "%s %s" % (locale, name))
            if locale.startswith("zh_CN"):
                # UTF-8 and comma-separated; a CSV holds the cells as shown.
                convert(soffice, sources, "csv:Text - txt - csv (StarCalc):44,34,76",
                        converted, profile, locale)
                for name in FLAVOURS:
                    failures += check_shown_texts(os.path.join(converted, name + ".csv"), expected[name],
                                                  "%s %s shown" % (locale, name))
    for failure in failures:
        print(failure)
    cells = sum(len(row) for name in FLAVOURS for row in expected[name])
    print("%d cells of %d flavours checked, %d failures" % (cells, len(FLAVOURS), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
