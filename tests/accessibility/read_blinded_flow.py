#!/usr/bin/python3
"""A blinded grouping's dialogs used as a screen reader user uses them, by
keys alone, read through AT-SPI. Two treatments and 盲法编码 are chosen in the
design dialog and 8 subjects grouped; then for each of 打印标签 (Ctrl+L),
方法段落, the key's warning box, the unblind confirmation, the key shown after
揭盲 and 核对揭盲钥匙 with its result box: every control the keyboard reaches
is heard by a name, Tab visits each once and comes round, the default button
is the one that changes nothing, Escape cancels, and what the dialog did is
heard (a notification, or a box's text). Exits non-zero with the failed
checks listed."""

import os
import sys
import tempfile

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_support import check, children, failures, find_application, key, pump, wait_for, walk  # noqa: E402
from dialog_reading import (ALT_MASK, CONTROL_MASK, DOWN, ESCAPE, RETURN, SHIFT_MASK, SPACE, TAB,  # noqa: E402
                            FocusLog, controls_of, heard, is_default, name_of, role_of, safe,
                            type_eight_subjects_in_two_groups, typed, window_named, with_modifier)

folder = tempfile.mkdtemp(prefix="blinded-flow-")
record_path = os.path.join(folder, "record.json")
key_path = os.path.join(folder, "key.csv")
labels_path = os.path.join(folder, "labels.pdf")


def notifications(frame):
    return [name_of(n) for n in walk(frame) if role_of(n) == Atspi.Role.NOTIFICATION]


def heard_of(dialog):
    return [heard(n) for n in controls_of(dialog)]


def all_named(names):
    return bool(names) and all(name and "&" not in name for name in names)


def message_text(box):
    """What a screen reader reads of a message box: its labels' texts."""
    return " ".join(name_of(n) or "" for n in walk(box) if role_of(n) == Atspi.Role.LABEL)


def window_active(window):
    return safe(lambda n: n.get_state_set().contains(Atspi.StateType.ACTIVE), window, False)


def open_window(title, press, seconds=10.0):
    press()
    return wait_for(lambda: window_named(app, title), seconds)


def type_path_into_file_dialog(title, path):
    """Types PATH into the file dialog named TITLE once its name box has the keyboard."""
    files = wait_for(lambda: window_named(app, title))
    if not check(files is not None, "a file dialog named %s opens" % title):
        return False
    wait_for(lambda: role_of(focus.last()) == Atspi.Role.TEXT and window_named(app, title) is not None)
    with_modifier(CONTROL_MASK, ord("a"))
    typed(path)
    pump(0.3)
    key(RETURN)
    return check(wait_for(lambda: window_named(app, title) is None), "the file dialog %s closes" % title)


app = wait_for(find_application, 20.0)
if not check(app is not None, "the program is on the accessibility bus"):
    sys.exit(1)
focus = FocusLog()
frame = wait_for(lambda: window_named(app, "随机分组"))
check(frame is not None, "the window is up")
pump(0.5)

# 8 subjects in 2 groups, typed from the total box on, into the roster.
type_eight_subjects_in_two_groups()

# Two treatments, coded by letters; typed in Latin letters, which synthesised
# keys carry one by one (Chinese characters typed so fast run together).
design = open_window("分组设计", lambda: with_modifier(CONTROL_MASK, ord("d")))
if not check(design is not None, "Ctrl+D opens the design dialog"):
    sys.exit(1)
check(focus.press(ord("m"), ALT_MASK) == "各组处理", "Alt+M puts the keyboard in 各组处理")
typed("Vehicle")
key(RETURN)
typed("HighDose")
check(focus.press(ord("k"), ALT_MASK) == "盲法编码(K)", "Alt+K puts the keyboard on 盲法编码")
key(DOWN)
coding = focus.last()
check(wait_for(lambda: name_of(coding) == "字母（A、B、C…）"), "Down chooses letters: %r" % name_of(coding))
key(RETURN)
check(wait_for(lambda: window_named(app, "分组设计") is None), "Enter accepts the design")

# Back from the roster to the grouping button, and Space presses it.
pump(0.3)
with_modifier(SHIFT_MASK, TAB)
with_modifier(SHIFT_MASK, TAB)
pump(0.3)
key(SPACE)
check(wait_for(lambda: any(t and t.startswith("分组完成") for t in notifications(frame)), 20.0),
      "the run's end is told: %r" % notifications(frame))
pump(0.3)

# 打印标签: every control named, Tab round, the safe default, Escape, and a saved PDF told.
LABELS_HEARD = ["标签(U)", "笼号所在列(C)", "课题名称或编号", "印编号的二维码", "版式(L)", "行数", "列数", "上边距", "下边距",
                "左边距", "右边距", "列间距", "行间距"]
labels = open_window("打印标签", lambda: with_modifier(CONTROL_MASK, ord("l")))
if check(labels is not None, "Ctrl+L opens a dialog named 打印标签"):
    check(role_of(labels) == Atspi.Role.DIALOG, "it is a dialog")
    check(wait_for(lambda: focus.heard_last() == "标签(U)"),
          "the keyboard is on its first box 标签: %r" % focus.heard_last())
    defaults = [name_of(n) for n in controls_of(labels) if is_default(n)]
    check(defaults == ["打印预览(P)..."], "the default button only shows, it prints nothing: %r" % defaults)
    names = heard_of(labels)
    check(all_named(names), "every control has a name heard: %r" % names)
    check(names[:len(LABELS_HEARD)] == LABELS_HEARD, "the boxes are heard by their captions: %r" % names)
    stops = focus.tab_round("标签(U)", len(names) + 4)
    check(stops[-1] == "标签(U)" and len(stops) == len(set(stops)) and all(stops),
          "Tab visits each control once and comes round: %r" % stops)
    check(set(LABELS_HEARD) | {"打印预览(P)...", "另存为PDF(D)...", "关闭"} <= set(stops),
          "Tab reaches every box and every button: %r" % stops)
    check(any(stop.startswith("每张") and stop.endswith("页。") for stop in stops),
          "Tab reaches the sheet's summary, heard whole: %r" % stops)
    check(focus.press(ord("d"), ALT_MASK) is not None, "Alt+D presses 另存为PDF")
    if type_path_into_file_dialog("标签另存为PDF", labels_path):
        check(wait_for(lambda: any(t and t.startswith("已保存标签PDF") for t in notifications(frame))),
              "the saved PDF is told: %r" % notifications(frame))
        check(wait_for(lambda: os.path.exists(labels_path)), "the PDF is written")
    labels = wait_for(lambda: window_named(app, "打印标签"))
    check(labels is not None, "the dialog stays open after saving")
    key(ESCAPE)
    check(wait_for(lambda: window_named(app, "打印标签") is None), "Escape closes 打印标签")
    check(wait_for(lambda: window_active(frame)), "the main window has the keyboard again: %r" % focus.heard_last())

# 方法段落 (分组 → 方法段落): both paragraphs read, Tab round, copies told.
pump(0.3)
with_modifier(ALT_MASK, ord("g"))
pump(0.3)
methods = open_window("方法段落", lambda: key(ord("m")))
if check(methods is not None, "Alt+G, M opens a dialog named 方法段落"):
    check(wait_for(lambda: focus.heard_last() == "方法段落（中文）"),
          "the keyboard is on the Chinese paragraph: %r" % focus.heard_last())
    names = heard_of(methods)
    check(all_named(names), "every control has a name heard: %r" % names)
    chinese = next((n for n in controls_of(methods) if name_of(n) == "方法段落（中文）"), None)
    text = chinese.get_text(0, -1) if chinese is not None else ""
    check("A组" in text and "Vehicle" not in text and "HighDose" not in text,
          "the paragraph is read whole, naming codes and no treatment: %r" % text[:80])
    stops = focus.tab_round("方法段落（中文）", len(names) + 4)
    check(stops == ["方法段落（英文）", "复制中文(C)", "复制英文(E)", "保存(S)...", "关闭", "方法段落（中文）"],
          "Tab visits each control once and comes round: %r" % stops)
    defaults = [name_of(n) for n in controls_of(methods) if is_default(n)]
    check(defaults == [], "no button is pressed by Enter in a paragraph: %r" % defaults)
    with_modifier(ALT_MASK, ord("c"))
    check(wait_for(lambda: "已复制中文方法段落" in notifications(frame)), "the copy is told: %r" % notifications(frame))
    key(ESCAPE)
    check(wait_for(lambda: window_named(app, "方法段落") is None), "Escape closes 方法段落")

# The key's warning: 取消 the default, Escape saves nothing, 保存 asks for the file.
pump(0.3)


def blinding_command(letter, title):
    with_modifier(ALT_MASK, ord("b"))
    pump(0.3)
    return open_window(title, lambda: key(ord(letter)))


def check_escape_cancels(box, title, kind, words, go_button, cancel_button, next_window, nothing_next):
    """A box that asks before a step: its words read, the keyboard and the
    default on its cancel button, Tab round its two buttons, and Escape
    closing it with the step not taken (no window `next_window`)."""
    check(words in message_text(box), "the %s is read: %r" % (kind, message_text(box)))
    check(wait_for(lambda: focus.heard_last() == cancel_button), "the keyboard is on 取消: %r" % focus.heard_last())
    defaults = [name_of(n) for n in controls_of(box) if is_default(n)]
    check(defaults == [cancel_button], "取消 is the default button: %r" % defaults)
    stops = focus.tab_round(cancel_button, 4)
    check(stops == [go_button, cancel_button], "Tab visits both buttons and comes round: %r" % stops)
    key(ESCAPE)
    check(wait_for(lambda: window_named(app, title) is None), "Escape closes the %s" % kind)
    pump(0.5)
    check(window_named(app, next_window) is None, nothing_next)


warning = blinding_command("k", "保存揭盲钥匙")
if check(warning is not None, "盲法 → 保存揭盲钥匙为CSV opens the warning box"):
    check_escape_cancels(warning, "保存揭盲钥匙", "warning", "请单独保管", "保存(S)", "取消",
                         "保存揭盲钥匙（请单独保管）", "after Escape no file is asked for")
warning = blinding_command("k", "保存揭盲钥匙")
if check(warning is not None, "the warning box opens again"):
    wait_for(lambda: focus.heard_last() == "取消")
    with_modifier(ALT_MASK, ord("s"))
    if type_path_into_file_dialog("保存揭盲钥匙（请单独保管）", key_path):
        check(wait_for(lambda: any(t and t.startswith("已保存揭盲钥匙") for t in notifications(frame))),
              "the saved key is told: %r" % notifications(frame))

# The record, for 核对揭盲钥匙.
pump(0.3)
with_modifier(CONTROL_MASK, ord("r"))
type_path_into_file_dialog("保存运行记录", record_path)
check(wait_for(lambda: os.path.exists(record_path)), "the record is saved")

# 揭盲: 取消 the default and Escape keeps the key hidden; 揭盲 shows it.
pump(0.3)
confirm = blinding_command("u", "揭盲")
if check(confirm is not None, "盲法 → 揭盲 asks first"):
    check_escape_cancels(confirm, "揭盲", "question", "确定要揭盲吗", "揭盲(Y)", "取消(N)",
                         "揭盲钥匙", "after Escape the key stays hidden")
confirm = blinding_command("u", "揭盲")
if check(confirm is not None, "the question opens again"):
    wait_for(lambda: focus.heard_last() == "取消(N)")
    shown = open_window("揭盲钥匙", lambda: with_modifier(ALT_MASK, ord("y")))
    if check(shown is not None, "Alt+Y unblinds: a window named 揭盲钥匙"):
        table = next((n for n in walk(shown) if role_of(n) == Atspi.Role.TABLE), None)
        check(name_of(table) == "揭盲钥匙：编码、组别、处理", "its table is named: %r" % name_of(table))
        check(table is not None and "请单独保管" in (table.get_description() or ""), "the table tells the warning")
        cells = [name_of(c) for c in walk(table) if role_of(c) == Atspi.Role.TABLE_CELL]
        rows = [tuple(cells[i:i + 3]) for i in range(0, len(cells), 3)]
        check([row[0] for row in rows] == ["A", "B"] and {row[1:] for row in rows} ==
              {("1组", "Vehicle"), ("2组", "HighDose")}, "the key is read, code by code: %r" % cells)
        check(wait_for(lambda: focus.heard_last() == name_of(table)),
              "the keyboard is in the table: %r" % focus.heard_last())
        names = heard_of(shown)
        check(all_named(names), "every control has a name heard: %r" % names)
        stops = focus.tab_round(name_of(table), 6)
        check(stops == ["关闭", name_of(table)], "Tab goes from the table to 关闭 and back, once each: %r" % stops)
        key(ESCAPE)
        check(wait_for(lambda: window_named(app, "揭盲钥匙") is None), "Escape closes the key")

# 核对揭盲钥匙: the two files asked for by name, the result read out.
pump(0.3)
with_modifier(ALT_MASK, ord("b"))
pump(0.3)
key(ord("v"))
if type_path_into_file_dialog("核对揭盲钥匙：选择运行记录", record_path) and \
        type_path_into_file_dialog("核对揭盲钥匙：选择揭盲钥匙文件", key_path):
    box = wait_for(lambda: next((w for w in children(app) if w is not None and "相符" in message_text(w)), None))
    if check(box is not None, "the result is shown in a box"):
        check("揭盲钥匙与运行记录相符（第1次运行" in message_text(box), "the box reads the match: %r" % message_text(box))
        check(role_of(box) in (Atspi.Role.ALERT, Atspi.Role.DIALOG), "it is read as an alert: %s" % role_of(box))
        check(wait_for(lambda: focus.heard_last() == "OK"), "the keyboard is on OK: %r" % focus.heard_last())
        key(ESCAPE)
        check(wait_for(lambda: not any(w is not None and "相符" in message_text(w) for w in children(app))),
              "Escape closes the box")

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
