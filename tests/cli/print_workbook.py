#!/usr/bin/env python3
"""Prints every sheet of a workbook as openpyxl reads it: "== name", then
its rows tab-separated, numbers as the texts their format shows."""
import sys

import openpyxl


def shown(cell):
    value = cell.value
    if value is None:
        return ""
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        fmt = cell.number_format
        decimals = len(fmt.split(".")[1]) if "." in fmt else 0
        return f"{value:.{decimals}f}"
    return str(value)


book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("== " + sheet.title)
    for row in sheet.iter_rows():
        cells = [shown(c) for c in row]
        while cells and cells[-1] == "":
            cells.pop()
        print("\t".join(cells))
