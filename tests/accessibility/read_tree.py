#!/usr/bin/python3
"""Uses the running program as a screen reader does, through AT-SPI: reads the
window's tree, types a roster with the keyboard, starts a grouping run that
gives up after 100001 attempts and reads the status bar, the message box and
the grids. Exits non-zero with the failed checks listed."""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from atspi_support import check, children, failures, find_application, key, pump, wait_for, walk  # noqa: E402


def has_state(node, state):
    return node.get_state_set().contains(state)


def text_of(node):
    try:
        return node.get_text(0, -1)
    except Exception:  # not a text object
        return None


def type_text(text):
    for character in text:
        key(ord(character))


TAB, RETURN, LEFT, RIGHT, DOWN = 0xFF09, 0xFF0D, 0xFF51, 0xFF53, 0xFF54

# Focus and name-change events, as a screen reader receives them.
focus_events = []
name_events = []


def on_focus(event):
    if event.detail1 == 1:
        focus_events.append(event.source)


def on_name_change(event):
    name_events.append(event.source)


app = wait_for(find_application, 20.0)
if not check(app is not None, "the program is on the accessibility bus"):
    sys.exit(1)

# Registered once the program is on the bus: it learns of listeners
# registered from then on, while one registered during its start-up can slip
# between its first look at the registry and its subscription to changes.
focus_listener = Atspi.EventListener.new(on_focus)
focus_listener.register("object:state-changed:focused")
name_listener = Atspi.EventListener.new(on_name_change)
name_listener.register("object:property-change:accessible-name")

frame = wait_for(lambda: next((w for w in children(app) if w.get_role() == Atspi.Role.FRAME), None))
check(frame is not None and frame.get_name() == "随机分组", "the window is a frame named 随机分组")
nodes = list(walk(frame))

# The boxes are announced by their captions, which label them.
edits = [n for n in nodes if n.get_role() == Atspi.Role.TEXT and has_state(n, Atspi.StateType.EDITABLE)]
check([e.get_name() for e in edits] == ["总数量：", "分组数：", "误　差＜"],
      "the three boxes carry their captions: %r" % [e.get_name() for e in edits])
for edit in edits:
    labels = [r for r in edit.get_relation_set() if r.get_relation_type() == Atspi.RelationType.LABELLED_BY]
    check(bool(labels) and labels[0].get_target(0).get_role() == Atspi.Role.LABEL
          and labels[0].get_target(0).get_name() == edit.get_name(),
          "box %s is labelled by its caption" % edit.get_name())
buttons = [n.get_name() for n in nodes if n.get_role() == Atspi.Role.PUSH_BUTTON]
check(buttons == ["随机分组", "退　出"], "both buttons are there: %r" % buttons)

tables = [n for n in nodes if n.get_role() == Atspi.Role.TABLE]
check([t.get_name() for t in tables] == ["输入编号、体重：", "分组结果："],
      "two grids, named by their captions; the pool grid is not in the tree: %r" % [t.get_name() for t in tables])
roster, result = tables[0], tables[1]

bars = [n for n in nodes if n.get_role() == Atspi.Role.STATUS_BAR]
check(len(bars) == 1, "one status bar")
bar = bars[0]
panels = [c for c in children(bar) if c.get_role() == Atspi.Role.LABEL]
check([p.get_name() for p in panels] == ["提示", ""], "the status panels read 提示 and nothing yet")
check(bar.get_name() == "", "the status bar is not named: its role says what it is")

# A reader reads a line run by run: each run covers the whole text.
tolerance_text = text_of(edits[2])
runs = [tuple(Atspi.Text.get_attribute_run(edits[2], i, False)[1:]) for i in range(len(tolerance_text) + 1)]
check(tolerance_text == "0.05" and runs == [(0, 4)] * 5, "the tolerance box reads 0.05 as one run: %r" % runs)
attributes = Atspi.Text.get_attribute_run(edits[2], 0, False)[0]
check(attributes.get("language") == "zh-CN", "the run is in Chinese, zh-CN: %r" % attributes)

# Menu items tell their shortcut and a check item its state.
menubar = next(n for n in nodes if n.get_role() == Atspi.Role.MENU_BAR)


def menu_items(title):
    item = next(c for c in children(menubar) if c.get_name() == title)
    return children(children(item)[0])


open_item = next(i for i in menu_items("文件(F)") if i.get_name() == "打开名单(O)...")
check(Atspi.Action.get_key_binding(open_item, 0) == "o;;<Control>o",
      "打开名单 tells its key: %r" % Atspi.Action.get_key_binding(open_item, 0))
check(open_item.get_index_in_parent() == 0, "the item knows its place in its menu")
option = next(i for i in menu_items("分组(G)") if i.get_name() == "所有组两两比较")
check(option.get_role() == Atspi.Role.CHECK_BOX and not has_state(option, Atspi.StateType.CHECKED),
      "所有组两两比较 is a check item, not checked: %s" % option.get_role_name())

# The window's language, as the application tells it.
session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                            GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
a11y_bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)
locale = a11y_bus.call_sync(app.app.bus_name, "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Application",
                            "GetLocale", GLib.Variant("(u)", (1,)), GLib.VariantType("(s)"),
                            Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
check(locale == "zh_CN", "the application speaks zh_CN: %r" % locale)

# Type the roster with the keyboard, as a user without a mouse does.
check(wait_for(lambda: has_state(frame, Atspi.StateType.ACTIVE) and has_state(edits[0], Atspi.StateType.FOCUSED)),
      "the window is active with the focus in the total box")
type_text("6")
key(TAB)
type_text("2")
key(TAB)
key(TAB)  # the tolerance keeps 0.05
key(TAB)
focus_events.clear()
key(TAB)  # into the roster: its cell editor


def role_of(node):
    try:
        return node.get_role()
    except GLib.GError:  # gone: the editor is another object on every cell
        return None


def focused_cell():
    cells = [s for s in focus_events if role_of(s) == Atspi.Role.TABLE_CELL]
    return cells[-1] if cells else None


def place_in_table(cell):
    """The row and column the cell's table gives for the cell's index in it."""
    table = cell.get_parent()
    index = cell.get_index_in_parent()
    if table is None or table.get_role() != Atspi.Role.TABLE or index < 0:
        return None
    return table.get_name(), table.get_row_at_index(index), table.get_column_at_index(index)


editor = wait_for(focused_cell)
if check(editor is not None, "entering the roster focuses a cell"):
    check(has_state(editor, Atspi.StateType.EDITABLE) and has_state(editor, Atspi.StateType.FOCUSED),
          "the focused cell is the editable, focused cell editor")
    # A screen reader drops a focused object whose index in its parent is -1.
    check(place_in_table(editor) == ("输入编号、体重：", 0, 0),
          "the editor is the roster's cell at row 0, column 0: %r" % (place_in_table(editor),))
    check(editor.get_description() == "编号 第1行", "it tells its column and row: %r" % editor.get_description())
weights = ["150", "250", "150", "250", "150", "250"]
for row, weight in enumerate(weights):
    type_text(str(row + 1))
    key(RIGHT)
    type_text(weight)
    if row + 1 < len(weights):
        focus_events.clear()
        key(DOWN)
        moved = wait_for(focused_cell)
        if row == 0:
            check(moved is not None and text_of(moved) == "", "moving down announces the new, empty cell")
            # Another object than the cell left: a reader hears of the move.
            check(moved is not None and moved.path != editor.path and place_in_table(moved) == ("输入编号、体重：", 1, 1),
                  "the new cell is a cell of its own, at row 1, column 1: %r" % (place_in_table(moved),))
        key(LEFT)
last = roster.get_accessible_at(5, 1)
check(wait_for(lambda: text_of(last) == "250"), "the editor reads the text typed into it: %r" % text_of(last))

# The roster as a table: the heading row is the column header, subject 1 is row 0.
header = roster.get_column_header(1)
check(header is not None and header.get_name() == "体重", "the roster's second column is headed 体重")
check(wait_for(lambda: roster.get_n_rows() == 6 and roster.get_accessible_at(5, 1).get_name() == "250"),
      "the roster has 6 subject rows, the last weight typed in")
cell = roster.get_accessible_at(0, 1)
check(cell is not None and cell.get_name() == "150", "roster row 0, column 1 is subject 1's weight")
check(roster.get_n_columns() == 2, "the roster has 2 columns")

# Start the run from the grouping button with Enter.
button = next(n for n in nodes if n.get_role() == Atspi.Role.PUSH_BUTTON)
button.grab_focus()
pump(0.2)
name_events.clear()
key(RETURN)


def alert():
    return next((w for w in children(app) if w is not None and w.get_role() == Atspi.Role.ALERT), None)


box = wait_for(alert, 30.0)
if check(box is not None, "the run's message shows as an alert"):
    texts = [n.get_name() for n in walk(box) if n.get_role() == Atspi.Role.LABEL]
    check(any(t.startswith("分组超过100000次") for t in texts), "the alert reads the message: %r" % texts)
    check(any(n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "OK" for n in walk(box)),
          "the alert has its OK button")
check(panels[1].get_name() == "第100001次分组", "the status panel reads the last count: %r" % panels[1].get_name())


def panel_events():
    return [s for s in name_events
            if s.get_role() == Atspi.Role.LABEL and s.get_parent().get_role() == Atspi.Role.STATUS_BAR]


wait_for(panel_events)
pump(0.3)
check(1 <= len(panel_events()) <= 1000,
      "the panel's changes were announced, paced by the paints (%d events for 100001 texts)" % len(panel_events()))
key(RETURN)
check(wait_for(lambda: alert() is None), "Enter dismisses the alert")

# The result grid: row and column as the user sees them.
check(result.get_n_rows() == 6 and result.get_n_columns() == 4, "the result grid has 6 rows and 4 columns")
labels_column = [result.get_accessible_at(r, 0).get_name() for r in range(6)]
check(labels_column == ["1组:", "编号", "体重", "2组:", "编号", "体重"], "column 0 holds the labels: %r" % labels_column)
member = result.get_accessible_at(1, 2)
index = member.get_index_in_parent()
check(result.get_row_at_index(index) == 1 and result.get_column_at_index(index) == 2,
      "a member's cell knows its row 1 and column 2")
check(member.get_name() in [str(i) for i in range(1, 7)], "the cell reads a subject ID: %r" % member.get_name())
check(member.get_description() == "1组 编号 第2个", "it tells its group, row and member: %r" % member.get_description())

# Context menus, by the Menu key and by Shift+F10, are found in the tree
# with their items while they are on the screen.
MENU_KEY, ESCAPE, F10, SHIFT_MASK = 0xFF67, 0xFF1B, 0xFFC7, 1


def shown_popup():
    for node in walk(frame):
        if role_of(node) == Atspi.Role.POPUP_MENU and has_state(node, Atspi.StateType.SHOWING):
            return node
    return None


def shift_f10():
    Atspi.generate_keyboard_event(SHIFT_MASK, None, Atspi.KeySynthType.LOCKMODIFIERS)
    Atspi.generate_keyboard_event(F10, None, Atspi.KeySynthType.SYM)
    Atspi.generate_keyboard_event(SHIFT_MASK, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
    pump(0.05)


for grid, open_menu, how, first in [(result, lambda: key(MENU_KEY), "the Menu key", "复制全部(C)"),
                                    (roster, shift_f10, "Shift+F10", "撤消(U)")]:
    focus_events.clear()
    grid.grab_focus()
    check(wait_for(lambda g=grid: any(role_of(s) == Atspi.Role.TABLE_CELL and s.get_parent() == g
                                      for s in focus_events)), "%s takes the focus" % grid.get_name())
    open_menu()
    popup = wait_for(shown_popup)
    if check(popup is not None, "%s opens %s's context menu, found in the tree" % (how, grid.get_name())):
        items = [c.get_name() for c in children(popup) if role_of(c) != Atspi.Role.SEPARATOR]
        check(items and items[0] == first, "the menu lists its items: %r" % items)
        check(popup.get_index_in_parent() >= 0, "the menu knows its place in the tree")
    key(ESCAPE)
    check(wait_for(lambda: shown_popup() is None), "Escape closes the menu")

# A run-time error shows in the error box, an alert as well.
tolerance = edits[2]
tolerance.grab_focus()
check(wait_for(lambda: has_state(tolerance, Atspi.StateType.FOCUSED)), "the tolerance box takes the focus")
tolerance.set_text_contents("1e400")
key(TAB)
box = wait_for(alert)
if check(box is not None, "the error shows as an alert"):
    texts = [n.get_name() for n in walk(box) if n.get_role() == Atspi.Role.LABEL]
    check("Floating point overflow." in texts, "the alert reads the error: %r" % texts)
key(RETURN)
check(wait_for(lambda: alert() is None), "Enter dismisses the error box")

focus_listener.deregister("object:state-changed:focused")
name_listener.deregister("object:property-change:accessible-name")
if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all checks passed")
