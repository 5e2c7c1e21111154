#!/usr/bin/env python3
"""Opens the roster CSV and the long-form CSV export in LibreOffice (headless,
converted to XLSX) and reads the cells back with openpyxl: every cell that
begins as a formula arrives as text showing what was typed, never as a
formula; signed plain numbers arrive as numbers. A CSV written without the
guard, beside them, must arrive as formulas: the import does evaluate them.

LibreOffice runs with its own profile and HOME in a scratch folder, in its
own process group, and is killed by that group's id when it overruns."""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import headless_office  # noqa: E402

FORMULAS = [
    "=cmd|' /C calc'!A0",
    "=1+1",
    "@SUM(1+1)",
    "+1+cmd|' /C calc'!A0",
    "-2+3",
    "=HYPERLINK(\"http://example.org\",\"x\")",
    "\t=1+1",
    "'=1+1",
]
NUMBERS = {"-20.5": -20.5, "+5": 5, "-3": -3}
PLAIN = ["大鼠1", "A=1"]
SOFFICE_SECONDS = 90


def convert(soffice, csv_path, out_dir, scratch):
    """The CSV as LibreOffice opens it (UTF-8, comma, quote), saved as XLSX."""
    headless_office.convert(soffice, os.path.join(scratch, "profile"),
                            ["--infilter=CSV:44,34,76,1", "--convert-to", "xlsx", "--outdir", out_dir, csv_path],
                            SOFFICE_SECONDS, env=dict(os.environ, HOME=scratch))
    xlsx = os.path.join(out_dir, os.path.splitext(os.path.basename(csv_path))[0] + ".xlsx")
    if not os.path.exists(xlsx):
        sys.exit("LibreOffice wrote no %s" % xlsx)
    return openpyxl.load_workbook(xlsx).active


def check_cell(cell, typed, failures, where):
    if typed in NUMBERS:
        if cell.data_type != "n" or cell.value != NUMBERS[typed]:
            failures.append("%s: %r arrived as %r (%s), not the number" % (where, typed, cell.value, cell.data_type))
    elif cell.data_type != "s" or cell.value is None or not str(cell.value).endswith(typed.lstrip("'")):
        failures.append("%s: %r arrived as %r (%s), not as text" % (where, typed, cell.value, cell.data_type))


def main():
    writer, soffice = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="csv-formulas-")
    try:
        cells = FORMULAS + list(NUMBERS) + PLAIN
        subprocess.run([writer, scratch], input="\0".join(cells).encode(), check=True, timeout=30)
        with open(os.path.join(scratch, "unguarded.csv"), "w", encoding="utf-8-sig", newline="") as f:
            f.write("编号,体重\r\n=1+1,=2+2\r\n")
        failures = []
        unguarded = convert(soffice, os.path.join(scratch, "unguarded.csv"), scratch, scratch)
        if unguarded.cell(2, 1).data_type != "f":
            failures.append("the unguarded =1+1 arrived as %r: the import does not evaluate formulas, so this "
                            "check proves nothing" % unguarded.cell(2, 1).value)
        for name, first_column in (("roster.csv", 1), ("groups.csv", 2)):
            sheet = convert(soffice, os.path.join(scratch, name), scratch, scratch)
            for i, typed in enumerate(cells):
                for column in (first_column, first_column + 1):
                    check_cell(sheet.cell(i + 2, column), typed, failures, "%s row %d column %d" % (name, i + 2, column))
        for failure in failures:
            print(failure)
        print("%d cells checked in 2 files, %d failures" % (2 * 2 * len(cells), len(failures)))
        return 1 if failures else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
