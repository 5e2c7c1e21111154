#!/usr/bin/python3
"""A whole grouping by keys alone, with the real screen reader listening:
Orca speaks through speech-dispatcher into a null sound device and logs
every utterance, and each step is checked by what Orca said.

    listen_with_orca.py PROGRAM [--keep FOLDER]

Checks marked as a limit describe what Orca 43 with Qt 6.4 cannot be made to
say from the program; they are reported with the reason and never fail the
run. FOLDER keeps Orca's log and the session's files."""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_listening  # noqa: E402
from orca_listening import check, predicate, said  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("program")
parser.add_argument("--keep", help="keep the session's files in this folder")
args = parser.parse_args()


class Listener(orca_listening.Listener):
    def open_menu(self, key, expect):
        """Opens a menu by its Alt key, as a user would, and presses it once
        more when nothing was heard: on a loaded machine without a window
        manager the keyboard can reach the window a moment after Orca has
        already spoken its return. Says so when the second press was needed."""
        spoken = self.press(key, expect=[expect])
        if not said(spoken, expect):
            print("  (nothing heard of %s: pressing %s again)" % (expect, key), flush=True)
            self.press("Escape", expect=[])
            spoken = self.press(key, expect=[expect])
        return spoken


def said_after(spoken, first, then):
    """`then` is spoken after an utterance holding `first`."""
    for i, text in enumerate(spoken):
        if first in text:
            return any(predicate(then)(later) for later in spoken[i + 1:])
    return False


def run(session):
    ear = Listener(session)
    mark = session.log.mark()
    program = session.start_program([args.program])
    window = session.log.wait_speech(lambda t: "随机分组 frame" in t, mark, 60)
    first = session.log.wait_speech(lambda t: "总数量：" in t, mark, 15)
    check(window is not None, "the window is announced by its title: 随机分组 frame")
    if not check(first is not None, "the focus starts in the total box, spoken by its caption 总数量："):
        return
    chinese = session.log.wait_line(lambda line: "SPEECH DISPATCHER" in line and "language zh" in line, mark, 1)
    check(chinese is not None, "the window's texts are spoken with a Chinese voice (language zh)",
          limit="Orca 43 takes the voice's language from its own settings, not from the program's locale")

    # A message box: figures asked for before any run.
    spoken = ear.press("ctrl+t", expect=["还没有分组", "OK push button"])
    check(said(spoken, "还没有分组，没有分组统计和运行记录。"), "a message box is read out with its message")
    check(said(spoken, "OK push button"), "the message box's button is spoken")
    spoken = ear.press("Return", expect=["总数量："])
    check(said(spoken, "总数量："), "Enter closes the box and the focus is back in the total box")

    # The boxes: each caption, each value whole.
    spoken = ear.press("4", expect=["4"])
    check(said(spoken, lambda t: t.strip() == "4"), "typing 4 is echoed")
    spoken = ear.press("Tab", expect=["分组数："])
    check(said(spoken, "分组数： text"), "Tab reaches the group-count box, spoken by its caption")
    ear.press("2", expect=["2"])
    spoken = ear.press("Tab", expect=["误　差＜"])
    check(said(spoken, "误　差＜ text"), "Tab reaches the tolerance box, spoken by its caption")
    check(said(spoken, lambda t: t.startswith("0.05")) and not said(spoken, lambda t: t.startswith("0.0 ")),
          "the tolerance box's value is spoken whole: 0.05")
    spoken = ear.press("shift+Tab", expect=["分组数："])
    check(said_after(spoken, "分组数：", lambda t: t.startswith("2 ")),
          "back in the group-count box its value 2 is spoken after the caption")
    spoken = ear.press("shift+Tab", expect=["总数量："])
    check(said_after(spoken, "总数量：", lambda t: t.startswith("4 ")),
          "back in the total box its value 4 is spoken after the caption")
    ear.press("Tab", expect=["分组数："])
    ear.press("Tab", expect=["误　差＜"])
    spoken = ear.press("Tab", expect=["随机分组 push button"])
    check(said(spoken, "随机分组 push button"), "Tab reaches the grouping button")
    spoken = ear.press("Tab", expect=["退　出 push button"])
    check(said(spoken, "退　出 push button"), "Tab reaches the exit button")

    # The roster, typed cell by cell: ID, Enter, weight, Enter.
    spoken = ear.press("Tab", expect=["输入编号、体重：", "第1行"])
    check(said(spoken, "输入编号、体重："), "entering the roster speaks its name")
    check(said(spoken, "编号 第1行"), "entering the roster speaks the cell: 编号 第1行")
    weights = ["150", "250", "150", "250"]
    for row, weight in enumerate(weights, start=1):
        spoken = ear.press(*str(row), expect=[str(row)])
        check(said(spoken, lambda t, r=row: t.strip() == str(r)), "roster row %d: typing its ID is echoed" % row)
        spoken = ear.press("Return", expect=["体重 第%d行" % row])
        check(said(spoken, "体重 第%d行" % row), "roster row %d: Enter moves to the weight cell: 体重 第%d行" % (row, row))
        ear.press(*weight, expect=[weight[-1]])
        if row < len(weights):
            spoken = ear.press("Return", expect=["编号 第%d行" % (row + 1)])
            check(said(spoken, "编号 第%d行" % (row + 1)),
                  "roster row %d: Enter moves to the next row's ID cell: 编号 第%d行" % (row, row + 1))
        else:
            ear.press("Return", expect=["return"])
    spoken = ear.press("Up", expect=["第3行"])
    check(said(spoken, "150") and said(spoken, "体重 第3行"), "Up in the roster speaks the cell above: 150, 体重 第3行")
    spoken = ear.press("KP_Enter", expect=["第3行"])
    check(said(spoken, "体重 第3行") and not said(spoken, "退　出"),
          "Where Am I names the roster cell (体重 第3行), not the exit button")

    # The run, from the grouping button; its outcome is announced.
    ear.press("shift+Tab", expect=["退　出"])
    ear.press("shift+Tab", expect=["随机分组 push button"])
    spoken = ear.press("Return", expect=["分组完成"], quiet=1.5)
    check(said(spoken, lambda t: "分组完成：第" in t and "次分组，共2组" in t),
          "the run's outcome is announced: 分组完成：第N次分组，共2组")

    # The result grid.
    ear.press("Tab", expect=["退　出"])
    ear.press("Tab", expect=["tab"])  # the roster
    spoken = ear.press("Tab", expect=["分组结果："])
    check(said(spoken, "分组结果："), "Tab reaches the result grid, spoken by its name")
    check(said(spoken, "1组"), "entering the result grid speaks its current cell")
    ear.press("Down", expect=["编号"])
    spoken = ear.press("Right", expect=["1组 编号"])
    check(said(spoken, "1组 编号 第1个"), "a member's ID is spoken with its group and meaning: 1组 编号 第1个")

    # The result grid's context menu, by Shift+F10.
    spoken = ear.press("shift+F10", expect=["复制"])
    check(said(spoken, "复制"), "Shift+F10 opens the result grid's context menu, spoken from its first item 复制")
    ear.press("Escape", expect=["escape"])

    # The grouping menu: its name, a check item with its state, an item with its shortcut.
    spoken = ear.open_menu("alt+g", "所有组两两比较")
    check(said(spoken, "所有组两两比较"), "Alt+G opens the grouping menu on 所有组两两比较")
    check(said_after(spoken, "left alt", lambda t: t.startswith("分组")), "the menu's name is spoken when it opens",
          limit="Orca 43 names only menus of its menu role, which Qt 6.4 gives no menu")
    check(said(spoken, "所有组两两比较 check box not checked"), "所有组两两比较 is spoken as a check item, not checked")
    spoken = []
    for _ in range(6):
        spoken = ear.press("Down", expect=[])
        if said(spoken, "分组统计"):
            break
    check(said(spoken, "分组统计"), "Down reaches 分组统计")
    check(said(spoken, "分组统计(S)... Ctrl+T"), "分组统计 is spoken with its shortcut Ctrl+T")
    ear.press("Escape", expect=["escape"])
    ear.press("Escape", expect=["分组结果："])

    # The figures window: its conclusion, its tabs, its buttons, all by keys.
    spoken = ear.press("ctrl+t", expect=["分组统计", "最大相差"], quiet=1.5)
    check(said(spoken, "分组统计 — 第1次运行"), "Ctrl+T opens the figures window, spoken by its title")
    check(said(spoken, "最大相差"), "its conclusion sentence is spoken on opening")
    check(said(spoken, "分组体重分布图"), "the first focus is on the picture, spoken by its name 分组体重分布图")
    spoken = ear.press("Tab", expect=["各组统计"])
    check(said(spoken, "各组统计 page tab"), "Tab reaches the tab bar on 各组统计")
    spoken = ear.press("Tab", expect=["table with"])
    check(said(spoken, "各组统计"), "Tab enters the table, spoken by its name 各组统计")
    spoken = ear.press("ctrl+Tab", expect=["相邻组偏差"])
    check(said(spoken, "相邻组偏差"), "Ctrl+Tab in the table turns to the next tab, 相邻组偏差")
    spoken = ear.press("Tab", expect=["保存图片"])
    check(said(spoken, "保存图片"), "Tab leaves the table for 保存图片")
    spoken = ear.press("Tab", expect=["关闭 push button"])
    check(said(spoken, "关闭 push button"), "Tab reaches 关闭")
    spoken = ear.press("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", expect=["分组体重分布图"])
    check(said(spoken, "分组体重分布图"), "Shift+Tab goes back through the table and the tab bar to the picture")
    spoken = ear.press("Escape", expect=["随机分组 frame"])
    check(said(spoken, "随机分组 frame"), "Escape closes the figures window and the main window has the keyboard again")

    # The run record saved through the file dialog, then verified: the save is
    # announced, the verification's box read out.
    ear.press("ctrl+r", expect=["保存运行记录"], quiet=1.0)
    ear.press("ctrl+a", expect=["selected"])
    session.type("record.json")
    spoken = ear.press("Return", expect=["已保存运行记录"], quiet=1.0)
    check(said(spoken, "notification 已保存运行记录：record.json"),
          "saving the run record is announced: 已保存运行记录：record.json")
    ear.press("ctrl+shift+r", expect=["核对运行记录"], quiet=1.0)
    session.type("record.json")
    spoken = ear.press("Return", expect=["记录与重算结果一致"], quiet=1.0)
    check(said(spoken, "记录与重算结果一致"), "the verify box reads out that the record matches")
    spoken = ear.press("Return", expect=["随机分组 frame"])
    check(said(spoken, "随机分组 frame"), "Enter closes the verify box and the main window has the keyboard")

    # The about box.
    ear.open_menu("alt+h", "关于")
    spoken = ear.press("Return", expect=["关于随机分组"], quiet=1.5)
    check(said(spoken, "关于随机分组"), "the about box is announced by its title")
    check(said(spoken, "把受试动物按体重随机分成"), "the about box's text is read out")
    spoken = ear.press("Escape", expect=["随机分组"])
    check(said(spoken, "随机分组"), "Escape closes the about box")

    # A long run, which gives up: below a tolerance of -1 no allocation passes,
    # and a pasted roster of 1000 makes each attempt long. Its progress (after
    # every attempt) does not swamp the screen reader, which reads the message.
    session.own_clipboard("".join("%d\t%d\n" % (i, 150 if i % 2 else 250) for i in range(1, 1001)))
    ear.press("Tab", expect=["总数量："])
    ear.press("Tab", expect=["分组数："])
    ear.press("Tab", expect=["误　差＜"])
    ear.press("ctrl+a", "minus", "1", expect=["1"])
    ear.press("Tab", expect=["随机分组 push button"])
    ear.press("Tab", expect=["退　出"])
    ear.press("Tab", expect=["tab"])
    spoken = ear.press("ctrl+a", "ctrl+v", expect=["已粘贴"], seconds=30)
    check(said(spoken, "notification 已粘贴1000行"), "a paste into the roster is announced: 已粘贴1000行")
    ear.press("shift+Tab", expect=["退　出"])
    ear.press("shift+Tab", expect=["随机分组 push button"])
    mark = session.log.mark()
    started = time.monotonic()
    spoken = ear.press("Return", expect=["分组超过100000次"], seconds=120)
    lasted = time.monotonic() - started
    progress = [t for t in session.log.speech(mark) if t.startswith("notification 第")]
    check(said(spoken, "分组超过100000次"), "the message of a run that gives up is read out")
    check(len(progress) <= lasted + 1,
          "its progress is spoken at most about once a second (%d times in %.1f s)" % (len(progress), lasted))
    spoken = ear.press("Return", expect=["随机分组 push button"])
    check(said(spoken, "随机分组 push button"), "Enter closes the message; the focus is back on the grouping button")

    # Quit by the menu's shortcut: the program ends by itself, cleanly.
    ear.press("ctrl+q")
    try:
        status = program.wait(30)
    except Exception:
        status = None
    if not check(status == 0, "Ctrl+Q ends the program with status 0 (%r)" % status):
        print("--- the program's output ---\n" + session.output_of("program")[-4000:])


# The whole run's own limit, below the test's timeout.
OVERALL_SECONDS = 240

sys.exit(orca_listening.run_session(run, OVERALL_SECONDS, keep_folder=args.keep))
