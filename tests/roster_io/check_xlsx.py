#!/usr/bin/env python3
"""Runs the sample writer, reads its workbook back with openpyxl and compares
every cell with the texts it was given: plain decimals as numbers whose
format shows them as typed, every other text as the same string; cells the
writer was told to keep as text are strings whatever they hold, and heading
rows are bold."""
import json
import os
import re
import subprocess
import sys

import openpyxl
import openpyxl.reader.excel
from openpyxl.cell.text import Text
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse

PLAIN_DECIMAL = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?")


def is_plain_decimal(text):
    if not PLAIN_DECIMAL.fullmatch(text):
        return False
    if sum(ch.isdigit() for ch in text) > 15:
        return False
    return not (text.startswith("-") and set(text) <= set("-0."))


def xml_string(value):
    """The text of a workbook string: _xHHHH_ stands for that character."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)


def read_string_table_as_stored(xml_source):
    """openpyxl 3.0 undoes only the _x005F_ escape of shared strings and none
    of inline strings, where Excel decodes every _xHHHH_ (control characters,
    CR): keep shared strings as stored too, so that xml_string decodes both."""
    strings = []
    tag = "{%s}si" % SHEET_MAIN_NS
    for _, node in iterparse(xml_source):
        if node.tag == tag:
            strings.append(Text.from_tree(node).content)
            node.clear()
    return strings


openpyxl.reader.excel.read_string_table = read_string_table_as_stored


def number_format(text):
    return "0" if "." not in text else "0." + "0" * (len(text) - text.index(".") - 1)


def main():
    writer, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    xlsx = os.path.join(out_dir, "sample.xlsx")
    expected_json = os.path.join(out_dir, "sample.json")
    subprocess.run([writer, xlsx, expected_json], check=True)
    with open(expected_json, encoding="utf-8") as f:
        expected = json.load(f)

    book = openpyxl.load_workbook(xlsx)
    failures = []
    if book.sheetnames != expected["sheets"]:
        failures.append(f"sheets {book.sheetnames} != {expected['sheets']}")
    for name, rows in zip(expected["sheets"], expected["cells"]):
        sheet = book[name]
        text_only = expected.get("textOnly", {}).get(name, [[] for _ in rows])
        bold_rows = set(expected.get("bold", {}).get(name, []))
        width = max((len(r) for r in rows), default=0)
        if sheet.max_row > max(len(rows), 1) or sheet.max_column > max(width, 1):
            failures.append(f"{name}: {sheet.max_row} x {sheet.max_column} cells, expected {len(rows)} x {width}")
        for r, row in enumerate(rows, start=1):
            for c, text in enumerate(row, start=1):
                cell = sheet.cell(row=r, column=c)
                where = f"{name}!{cell.coordinate} {text!r}"
                if text == "":
                    if cell.value is not None:
                        failures.append(f"{where}: got {cell.value!r}, expected no value")
                    continue
                if bool(cell.font and cell.font.b) != (r in bold_rows):
                    failures.append(f"{where}: bold {bool(cell.font and cell.font.b)}, expected {r in bold_rows}")
                if c in text_only[r - 1]:
                    if cell.data_type != "s" or xml_string(cell.value) != text:
                        failures.append(f"{where}: got {cell.value!r} ({cell.data_type}), expected the text")
                elif is_plain_decimal(text):
                    if cell.data_type != "n" or cell.value != float(text):
                        failures.append(f"{where}: got {cell.value!r} ({cell.data_type}), expected number")
                    if cell.number_format != number_format(text):
                        failures.append(f"{where}: format {cell.number_format!r}, expected {number_format(text)!r}")
                elif cell.data_type != "s" or xml_string(cell.value) != text:
                    failures.append(f"{where}: got {cell.value!r} ({cell.data_type}), expected the string")
    for failure in failures:
        print(failure)
    print(f"{len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
