"""Writes the workbook_reader fuzz target's seeds: workbooks as openpyxl and
LibreOffice write them (from the folder tests/roster_io/make_workbook_samples.py
fills), and 'P' inputs, an archive's parts written out (name, zero byte,
content, zero byte, ...) for the target to store uncompressed.

    make_workbook_corpus.py SAMPLES_DIR fuzz/corpus/workbook_reader
"""
import os
import shutil
import sys

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
ODS = ('<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
       'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
       'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>%s'
       '</office:spreadsheet></office:body></office:document-content>')


def parts(entries):
    return b"P\x00" + b"".join(name.encode() + b"\0" + content.encode() + b"\0" for name, content in entries)


def xlsx(sheet_data, shared="", styles=""):
    entries = [
        ("[Content_Types].xml", "<Types/>"),
        ("_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="r1" Type="%s/officeDocument" '
                        'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL)),
        ("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="名单" sheetId="1" r:id="rId1"/>'
                            '<sheet name="第二批" sheetId="2" r:id="rId2"/></sheets></workbook>' % (MAIN, REL)),
        ("xl/_rels/workbook.xml.rels",
         '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
         '<Relationship Id="rId2" Type="%s/worksheet" Target="worksheets/sheet2.xml"/>'
         '<Relationship Id="rS" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
         '<Relationship Id="rT" Type="%s/styles" Target="styles.xml"/></Relationships>' % (PKG, REL, REL, REL, REL)),
        ("xl/worksheets/sheet1.xml", '<worksheet xmlns="%s">%s</worksheet>' % (MAIN, sheet_data)),
        ("xl/worksheets/sheet2.xml", '<worksheet xmlns="%s"><sheetData><row r="3"><c r="B3"><v>7</v></c></row>'
                                     '</sheetData></worksheet>' % MAIN),
        ("xl/sharedStrings.xml", '<sst xmlns="%s">%s</sst>' % (MAIN, shared)),
        ("xl/styles.xml", '<styleSheet xmlns="%s">%s</styleSheet>' % (MAIN, styles)),
    ]
    return parts(entries)


def ods(tables):
    return parts([("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), ("content.xml", ODS % tables)])


SEEDS = {
    "parts-xlsx-cells": xlsx(
        '<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>体重</t></is></c></row>'
        '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="1"><v>25.5</v></c><c r="C2" s="2"><v>45352.5</v></c>'
        '<c r="D2" t="b"><v>1</v></c><c r="E2" t="e"><v>#N/A</v></c><c r="F2" t="str"><f>A1</f><v>编号</v></c></row>'
        '<row r="4"><c r="C4" s="3"><v>-0.125</v></c><c r="D4" t="d"><v>2024-03-01T10:30:00</v></c></row></sheetData>'
        '<mergeCells><mergeCell ref="E4:F5"/></mergeCells>',
        '<si><t>编号</t></si><si><r><t>0</t></r><r><t>07</t></r><rPh><t>x</t></rPh></si>',
        '<numFmts><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd h:mm AM/PM"/>'
        '<numFmt numFmtId="165" formatCode="#,##0.00;[Red](0.0%);&quot;零&quot;"/></numFmts>'
        '<cellXfs><xf numFmtId="0"/><xf numFmtId="2"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs>'),
    "parts-xlsx-formula-without-value": xlsx('<sheetData><row><c><f>1+1</f><v></v></c></row></sheetData>'),
    "parts-xlsx-doctype": xlsx('<sheetData/>').replace(b'<worksheet', b'<!DOCTYPE x [<!ENTITY a "b">]><worksheet', 1),
    "parts-ods-repeats": ods(
        '<table:table table:name="名单"><table:table-row><table:table-cell><text:p>编号</text:p></table:table-cell>'
        '<table:table-cell><text:p>体重</text:p></table:table-cell></table:table-row>'
        '<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="2" '
        'office:value-type="float" office:value="20.5"><text:p>20.50</text:p></table:table-cell></table:table-row>'
        '<table:table-row table:number-rows-repeated="5"><table:table-cell table:number-columns-repeated="9"/>'
        '</table:table-row><table:table-row><table:table-cell><text:p>a<text:s text:c="3"/>b<text:tab/>c'
        '<text:line-break/>d</text:p><text:p>e</text:p></table:table-cell><table:covered-table-cell/>'
        '</table:table-row></table:table><table:table table:name="第二批"><table:table-row>'
        '<table:table-cell office:value-type="boolean" office:boolean-value="true"/></table:table-row></table:table>'),
}


def main():
    samples, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name in ("openpyxl.xlsx", "libreoffice/openpyxl.xlsx", "libreoffice/openpyxl.ods",
                 "libreoffice/roster.xlsx", "libreoffice/roster.ods"):
        shutil.copy(os.path.join(samples, name), os.path.join(out, name.replace("/", "-")))
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
