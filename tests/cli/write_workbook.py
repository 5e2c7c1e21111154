#!/usr/bin/env python3
"""Writes a workbook of two roster sheets with openpyxl, as a lab keeps them:
   write_workbook.py OUT.xlsx FIRST.csv FIRST-NAME SECOND.csv SECOND-NAME
Each CSV's cells go in as texts, except plain whole numbers, which become numbers."""
import csv
import sys

import openpyxl

book = openpyxl.Workbook()
book.remove(book.active)
for source, name in zip(sys.argv[2::2], sys.argv[3::2]):
    sheet = book.create_sheet(name)
    with open(source, encoding="utf-8-sig", newline="") as f:
        for row in csv.reader(f):
            sheet.append([int(c) if c.isdigit() and not c.startswith("0") else c for c in row])
book.save(sys.argv[1])
