#!/usr/bin/python3
"""Uses the design dialog (分组 → 分组设计…) as a screen reader user does, by
keys alone, read through AT-SPI: Ctrl+D opens a dialog named 分组设计 with the
keyboard on its column list; every control the Tab key or a mnemonic reaches
is heard by a name (no bare mnemonic marks), with its key; Tab walks every
control that works and comes back round; Alt+A adds a column and puts the
keyboard in its caption box, the role is chosen with the arrow keys, Enter
accepts, and the roster then shows the new column's heading. Escape in a
second opening closes it and leaves the design as it was. Exits non-zero with
the failed checks listed."""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_support import (check, children, failures, find_application, focus_sources, key, pump,  # noqa: E402
                           wait_for, walk, window_named, with_modifier)

CONTROL_MASK, ALT_MASK = 1 << 2, 1 << 3
TAB, RETURN, ESCAPE, DOWN = 0xFF09, 0xFF0D, 0xFF1B, 0xFF54
CONTROLS = (Atspi.Role.PUSH_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON, Atspi.Role.COMBO_BOX,
            Atspi.Role.LIST, Atspi.Role.LIST_BOX, Atspi.Role.TEXT, Atspi.Role.ENTRY)
# What a listener hears for each control, in the dialog's reading order.
HEARD = ["设计列", "添加列(A)", "删除列(D)", "上移(U)", "下移(N)", "列标题", "用途(R)", "误差", "读法(E)",
         "在每个分层内也检验均衡", "体重读法(W)", "程序启动后的随机序列(P)", "指定种子(S)", "种子数值",
         "操作系统随机数(O)", "各组处理", "盲法编码(K)", "研究名称或编号", "操作者", "备注",
         "打开设计文件(F)...", "保存设计文件(V)...", "清除设计(L)", "确定", "取消"]


def is_control(node):
    role = node.get_role()
    parent = node.get_parent()
    if parent is not None and parent.get_role() == Atspi.Role.COMBO_BOX:
        return False  # a combo box's own popup list, heard with the combo box
    if role in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
        return node.get_state_set().contains(Atspi.StateType.EDITABLE)
    return role in CONTROLS


def label_of(node):
    """The caption that labels NODE, as a screen reader says it before the control."""
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY and relation.get_n_targets() > 0:
            return relation.get_target(0).get_name()
    return ""


def heard(node):
    """What a listener hears as the control's name: a combo box's name is its
    current choice, its caption comes through the label relation."""
    if node is None:
        return None
    if node.get_role() == Atspi.Role.COMBO_BOX:
        return label_of(node).rstrip("：")
    return node.get_name()


def key_of(node):
    try:
        return node.get_key_binding(0) if node.get_n_actions() > 0 else ""
    except Exception:  # no action interface
        return ""


def focused_name(events):
    return heard(events[-1]) if events else None


app = wait_for(find_application, 20.0)
if not check(app is not None, "the program is on the accessibility bus"):
    sys.exit(1)
focus_events = focus_sources()
frame = wait_for(lambda: window_named(app, "随机分组"))
check(frame is not None, "the window is up")
pump(0.3)

with_modifier(CONTROL_MASK, ord("d"))
dialog = wait_for(lambda: window_named(app, "分组设计"))
if not check(dialog is not None, "Ctrl+D opens a dialog named 分组设计"):
    sys.exit(1)
check(dialog.get_role() == Atspi.Role.DIALOG, "it is a dialog: %s" % dialog.get_role().value_nick)
check(wait_for(lambda: focused_name(focus_events) == "设计列"),
      "the keyboard is heard on the column list 设计列: %r" % focused_name(focus_events))

controls = [n for n in walk(dialog) if is_control(n)]
names = [heard(n) for n in controls]
check(names == HEARD, "every control is heard by its name, in reading order: %r" % names)
check(all(name and "&" not in name for name in names), "no name is empty or carries a mnemonic mark")
keyed = {n.get_name(): key_of(n) for n in controls if n.get_role() == Atspi.Role.PUSH_BUTTON
         and n.get_state_set().contains(Atspi.StateType.ENABLED) and "(" in n.get_name()}
check(keyed and all(keyed.values()), "every working button with a mnemonic tells its key: %r" % keyed)
groups = [n.get_name() for n in walk(dialog) if n.get_role() in (Atspi.Role.PANEL, Atspi.Role.GROUPING)
          and n.get_name()]
check("编号、体重之后的列" in groups and "随机种子" in groups and "处理与盲法" in groups,
      "its three boxes are named: %r" % groups)

# Tab walks every control that works (with no column yet: not the column's
# editor, nor the seed number) and comes back to the list.
focus_events.clear()
stops = []
for _ in range(len(HEARD) + 2):
    before = len(focus_events)
    key(TAB)
    wait_for(lambda: len(focus_events) > before, 3.0)
    stops.append(focused_name(focus_events))
    if stops[-1] == "设计列":
        break
working = ["添加列(A)", "在每个分层内也检验均衡", "体重读法(W)", "程序启动后的随机序列(P)", "各组处理", "盲法编码(K)",
           "研究名称或编号", "操作者", "备注", "打开设计文件(F)...", "保存设计文件(V)...", "清除设计(L)", "确定", "取消",
           "设计列"]
check(stops == working, "Tab reaches every working control once and comes round: %r" % stops)

# Alt+A adds a column; the keyboard goes to its caption.
focus_events.clear()
with_modifier(ALT_MASK, ord("a"))
check(wait_for(lambda: focused_name(focus_events) == "列标题"),
      "Alt+A adds a column and the caption box 列标题 is heard: %r" % focused_name(focus_events))
Atspi.generate_keyboard_event(0, "cage", Atspi.KeySynthType.STRING)
pump(0.3)
caption = next((n for n in walk(dialog) if n.get_name() == "列标题"), None)
check(caption is not None and caption.get_text(0, -1) == "cage", "the caption is typed")
key(TAB)
check(wait_for(lambda: focused_name(focus_events) == "用途(R)"), "Tab: the role box 用途 is heard")
role = focus_events[-1] if focus_events else None
check(role is not None and role.get_name() == "备注", "a new column is heard as a note (备注)")
key(DOWN)
check(role is not None and wait_for(lambda: role.get_name() == "分层"), "Down makes the column a stratum (分层)")
column_list = next((n for n in walk(dialog) if n.get_name() == "设计列"), None)
check(wait_for(lambda: [c.get_name() for c in children(column_list)] == ["cage（分层）"]),
      "the list tells the column and its role: %r" % [c.get_name() for c in children(column_list)])
key(RETURN)
check(wait_for(lambda: window_named(app, "分组设计") is None), "Enter accepts and closes the dialog")
roster = next((n for n in walk(frame) if n.get_role() == Atspi.Role.TABLE), None)


def roster_texts():
    return [c.get_name() for c in walk(roster) if c.get_role() in (Atspi.Role.TABLE_CELL,
                                                                    Atspi.Role.TABLE_COLUMN_HEADER)]


check(roster is not None and wait_for(lambda: any("cage" in (name or "") for name in roster_texts())),
      "the roster shows the design's column heading cage: %r" % (roster_texts()[:6] if roster else None))

# Escape in a second opening keeps the design as it was.
pump(0.3)
with_modifier(CONTROL_MASK, ord("d"))
again = wait_for(lambda: window_named(app, "分组设计"))
if check(again is not None, "Ctrl+D opens it again"):
    listed = next((n for n in walk(again) if n.get_name() == "设计列"), None)
    check(listed is not None and [c.get_name() for c in children(listed)] == ["cage（分层）"],
          "it shows the design accepted before: %r" % ([c.get_name() for c in children(listed)] if listed else None))
    key(ESCAPE)
    check(wait_for(lambda: window_named(app, "分组设计") is None), "Escape closes it")
    check(wait_for(lambda: any("cage" in (name or "") for name in roster_texts())), "the design stays")

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
