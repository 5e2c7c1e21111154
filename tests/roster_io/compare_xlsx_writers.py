#!/usr/bin/env python3
"""Runs the pair writer and holds every workbook it wrote through the
export's own writer equal to the same workbook written through libxlsxwriter,
as openpyxl reads them: sheet names and order, the sheet it opens on, every
cell's value, type, number format and boldness, the column widths and the
frozen heading row. Then LibreOffice (headless) opens one of the new
workbooks and saves its first sheet as CSV: every cell shows as typed (007
stays 007, 20.50 stays 20.50, 1e3 stays 1e3).

LibreOffice runs with its own profile and HOME in a scratch folder, in its
own process group, and is killed by that group's id when it overruns."""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import headless_office  # noqa: E402

SOFFICE_SECONDS = 120


def describe(path):
    """What a reader sees of the workbook, as comparable values."""
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        cells = {}
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                cells[cell.coordinate] = (cell.value, cell.data_type, cell.number_format, bool(cell.font.b))
        widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items() if dim.customWidth}
        sheets.append({"name": sheet.title, "cells": cells, "widths": widths, "freeze": sheet.freeze_panes})
    return {"active": book.index(book.active), "sheets": sheets}


def differences(name, old, new):
    found = []
    if old["active"] != new["active"]:
        found.append(f"{name}: opens on sheet {new['active']}, was {old['active']}")
    if [s["name"] for s in old["sheets"]] != [s["name"] for s in new["sheets"]]:
        found.append(f"{name}: sheets {[s['name'] for s in new['sheets']]}, were {[s['name'] for s in old['sheets']]}")
    for before, after in zip(old["sheets"], new["sheets"]):
        where = f"{name}!{after['name']}"
        for key in ("widths", "freeze"):
            if before[key] != after[key]:
                found.append(f"{where}: {key} {after[key]!r}, was {before[key]!r}")
        for ref in sorted(set(before["cells"]) | set(after["cells"])):
            if before["cells"].get(ref) != after["cells"].get(ref):
                found.append(f"{where}!{ref}: {after['cells'].get(ref)!r}, was {before['cells'].get(ref)!r}")
    return found


def main():
    writer, out_dir, soffice = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    names = subprocess.run([writer, out_dir], check=True, stdout=subprocess.PIPE, text=True).stdout.split()
    failures = []
    for name in names:
        old = describe(os.path.join(out_dir, name + ".old.xlsx"))
        new = describe(os.path.join(out_dir, name + ".new.xlsx"))
        if sum(len(s["cells"]) for s in old["sheets"]) == 0 and name != "nothing":
            failures.append(f"{name}: the reference holds no cells")
        failures += differences(name, old, new)

    scratch = tempfile.mkdtemp(prefix="xlsx-writers-")
    try:
        headless_office.convert(soffice, os.path.join(scratch, "profile"),
                                ["--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", scratch,
                                 os.path.join(out_dir, "no_record.new.xlsx")],
                                SOFFICE_SECONDS, env=dict(os.environ, HOME=scratch))
        with open(os.path.join(scratch, "no_record.new.csv"), encoding="utf-8", newline="") as f:
            shown = [cell for row in csv.reader(f) for cell in row]
        for text in ("007", "20.50", "1e3", "-0", "0.00", "123456789012345", "1234567890123456", "_x0041_", "=1+1",
                     "大鼠-001", "line\nbreak"):
            if text not in shown:
                failures.append(f"LibreOffice shows no cell {text!r}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    for failure in failures[:200]:
        print(failure)
    print(f"{len(names)} workbooks, {len(failures)} differences")
    return 1 if failures or len(names) < 6 else 0


if __name__ == "__main__":
    sys.exit(main())
