#!/usr/bin/python3
"""Opens a workbook of two sheets through 打开名单 as a screen reader user
does, by keys, and reads the sheet choice through AT-SPI: a dialog named
选择工作表, its list named 工作表 with the focus on the first sheet, arrow
keys moving the focus (heard as the sheet's name), Enter opening the chosen
sheet into the roster. Exits non-zero with the failed checks listed."""

import os
import sys
import tempfile

import gi
import openpyxl

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from atspi_support import (check, failures, find_application, focus_sources, key, pump, wait_for,  # noqa: E402
                           walk, window_named, with_modifier)

CONTROL_MASK = 1 << 2
RETURN, DOWN = 0xFF0D, 0xFF54


def role_of(node):
    """The node's role, or None once the program has let the node go."""
    try:
        return node.get_role()
    except GLib.GError:
        return None


def name_of(node):
    try:
        return node.get_name()
    except GLib.GError:
        return None


folder = tempfile.mkdtemp()
path = os.path.join(folder, "two-sheets.xlsx")
workbook = openpyxl.Workbook()
workbook.active.title = "名单"
workbook.active.append(["编号", "体重"])
workbook.active.append(["A1", 25])
second = workbook.create_sheet("第二批")
second.append(["编号", "体重"])
second.append(["B1", 200])
workbook.save(path)

app = wait_for(find_application, 20.0)
if not check(app is not None, "the program is on the accessibility bus"):
    sys.exit(1)
focus_events = focus_sources()
frame = wait_for(lambda: window_named(app, "随机分组"))
check(frame is not None, "the window is up")

focus_events.clear()
with_modifier(CONTROL_MASK, ord("o"))
files = wait_for(lambda: window_named(app, "打开名单"))
if check(files is not None, "Ctrl+O opens the file dialog"):
    # The path is typed only once the dialog's file name box has the focus; on a busy machine
    # the dialog is shown well before its box takes the keys.
    check(wait_for(lambda: any(role_of(s) == Atspi.Role.TEXT for s in focus_events)),
          "the file dialog's name box has the focus")
    Atspi.generate_keyboard_event(0, path, Atspi.KeySynthType.STRING)
    pump(0.3)
    key(RETURN)

dialog = wait_for(lambda: window_named(app, "选择工作表"))
if check(dialog is not None, "a workbook of two sheets asks in a dialog named 选择工作表"):
    nodes = list(walk(dialog))
    lists = [n for n in nodes if n.get_role() in (Atspi.Role.LIST, Atspi.Role.LIST_BOX)]
    check(len(lists) == 1 and lists[0].get_name() == "工作表", "its list is named 工作表: %r" %
          [n.get_name() for n in lists])
    labels = [n.get_name() for n in nodes if n.get_role() == Atspi.Role.LABEL]
    check(any("有2个工作表" in label for label in labels), "its text tells how many sheets: %r" % labels)
    buttons = [n.get_name() for n in nodes if n.get_role() == Atspi.Role.PUSH_BUTTON]
    check("打开" in buttons and any("取消" in b for b in buttons), "it has 打开 and 取消: %r" % buttons)
    check(wait_for(lambda: any(name_of(s) == "名单" for s in focus_events)),
          "the focus is heard on the first sheet, 名单")
    focus_events.clear()
    key(DOWN)
    check(wait_for(lambda: any(name_of(s) == "第二批" for s in focus_events)),
          "the Down key is heard on the second sheet, 第二批")
    key(RETURN)
    check(wait_for(lambda: window_named(app, "选择工作表") is None), "Enter closes the dialog")
    roster = next((n for n in walk(frame) if n.get_role() == Atspi.Role.TABLE), None)

    def roster_texts():
        return [c.get_name() for c in walk(roster) if c.get_role() == Atspi.Role.TABLE_CELL]

    check(roster is not None and wait_for(lambda: any("B1" in name for name in roster_texts())),
          "the roster now holds the second sheet's subject B1: %r" % (roster_texts()[:6] if roster else None))

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
