"""Writes the workbooks the workbook reader's tests open, as real programs
write them: python3-openpyxl, and LibreOffice (headless) converting both the
tests' CSV roster and openpyxl's workbook to XLSX and ODS (so formulas carry
the results LibreOffice calculated).

    make_workbook_samples.py OUTDIR SOFFICE
"""
import datetime
import os
import shutil
import sys

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import headless_office  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def openpyxl_roster(path):
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "名单"
    sheet.append(["编号", "体重", "日期", "备注"])
    sheet.append(["007", 180, datetime.date(2024, 3, 1), "雌"])
    sheet.append([8, 20.5, datetime.datetime(2024, 3, 1, 10, 30), True])
    sheet.cell(row=4, column=1, value=9).number_format = "000"
    sheet.cell(row=4, column=2, value=180.0)
    sheet.cell(row=4, column=3, value=datetime.date(2024, 3, 2)).number_format = "yyyy/m/d"
    sheet.cell(row=4, column=4, value="=B2+B3")
    sheet.cell(row=5, column=1, value="A5")
    sheet.cell(row=5, column=2, value=0.1 + 0.2)
    sheet.cell(row=5, column=3, value=datetime.date(2024, 12, 25)).number_format = 'yyyy"年"m"月"d"日"'
    sheet.cell(row=5, column=4, value=20.5).number_format = "0.00"
    second = workbook.create_sheet("第二批")
    second.append(["ID", "weight"])
    second.append(["B1", 200])
    workbook.save(path)


def main():
    outdir, soffice = sys.argv[1], sys.argv[2]
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    openpyxl_roster(os.path.join(outdir, "openpyxl.xlsx"))
    shutil.copy(os.path.join(HERE, "samples", "roster.csv"), os.path.join(outdir, "roster.csv"))
    profile = os.path.join(outdir, "office-profile")
    converted = os.path.join(outdir, "libreoffice")
    for kind in ("xlsx", "ods"):
        headless_office.convert(soffice, profile, ["--convert-to", kind, "--outdir", converted,
                                                   os.path.join(outdir, "openpyxl.xlsx")], 180)
        # The ID column imported as text, as a user keeps IDs such as 007.
        headless_office.convert(soffice, profile, ["--infilter=CSV:44,34,76,1,1/2", "--convert-to", kind,
                                                   "--outdir", converted, os.path.join(outdir, "roster.csv")], 180)
    for name in ("openpyxl.xlsx", "openpyxl.ods", "roster.xlsx", "roster.ods"):
        if not os.path.exists(os.path.join(converted, name)):
            sys.exit("LibreOffice wrote no " + name)
    shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
