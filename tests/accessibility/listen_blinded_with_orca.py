#!/usr/bin/python3
"""A blinded grouping by keys alone with the real screen reader listening
(Orca through speech-dispatcher into a null sound device, its debug log
read): two treatments coded by letters, then 打印标签, 方法段落, the key's
warning, the unblind question, the key, the saved key and 核对揭盲钥匙. Each
step prints what Orca said and is checked by it.

    listen_blinded_with_orca.py PROGRAM [--keep FOLDER]

Checks marked as a limit describe what Orca 43 with Qt 6.4 cannot be made to
say from the program; they are reported with the reason and never fail."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_listening  # noqa: E402
from orca_listening import check, said  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("program")
parser.add_argument("--keep", help="keep the session's files in this folder")
args = parser.parse_args()
args.program = os.path.abspath(args.program)  # the program starts in the session's folder


class Listener(orca_listening.Listener):
    def __init__(self, session):
        super().__init__(session, key_column=24)

    def type(self, text, expect=()):
        mark = self.log.mark()
        self.session.type(text)
        for wanted in expect:
            self.log.wait_speech(lambda t, w=wanted: w in t, mark, 10.0)
        return self.log.settle(mark, quiet=0.3)

    def menu_command(self, menu_key, item_key, expect):
        """A menu's command by its keys, once the menu's first item is heard;
        the menu opened again when it was not (on a loaded machine without a
        window manager the keyboard can reach the window a moment late)."""
        first = FIRST_ITEMS[menu_key]
        for _ in range(3):
            spoken = self.press(menu_key, expect=[first], seconds=8.0, quiet=1.0)
            if said(spoken, first):
                break
            print("  (nothing heard of %s: pressing %s again)" % (first, menu_key), flush=True)
            self.press("Escape", quiet=1.0)
        return self.press(item_key, expect=expect, quiet=1.5)


# The first item of each menu, heard when it opens.
FIRST_ITEMS = {"alt+g": "所有组两两比较", "alt+b": "编码名单按编码排序"}


def run(session):
    ear = Listener(session)
    # The program starts in the session's folder, where the file dialogs
    # open: short names typed there keep Orca's echo of them short.
    os.chdir(session.folder)
    mark = session.log.mark()
    session.start_program([args.program])
    if not check(session.log.wait_speech(lambda t: "总数量：" in t, mark, 60) is not None,
                 "the window is up, the keyboard in the total box"):
        return

    # 8 subjects in 2 groups.
    ear.type("8")
    ear.press("Tab", expect=["分组数："])
    ear.type("2")
    ear.press("Tab", "Tab", "Tab", "Tab", expect=["第1行"])
    for row in range(1, 9):
        ear.type(str(100 + row))
        ear.press("Return", expect=["体重 第%d行" % row])
        ear.type(str(150 + (row * 37) % 101))
        ear.press("Return", expect=[lambda t: True])

    # Two treatments, coded by letters.
    spoken = ear.press("ctrl+d", expect=["分组设计"], quiet=1.0)
    check(said(spoken, "分组设计"), "Ctrl+D opens the design dialog, spoken by its title")
    spoken = ear.press("alt+m", expect=["各组处理"])
    check(said(spoken, "各组处理"), "Alt+M: the treatments box is spoken by its name 各组处理")
    ear.type("Vehicle")
    ear.press("Return")
    ear.type("HighDose")
    spoken = ear.press("alt+k", expect=["盲法编码"])
    check(said(spoken, "盲法编码"), "Alt+K: the coding box is spoken by its caption 盲法编码")
    spoken = ear.press("Down", expect=["字母"])
    check(said(spoken, "字母（A、B、C…）"), "Down: the letters are spoken",
          limit="Orca 43 speaks no change of a closed Qt 6.4 combo box's choice")
    spoken = ear.press("Return", expect=["随机分组 frame"], quiet=1.0)
    check(said(spoken, "随机分组 frame"), "Enter accepts; the main window is spoken again")

    ear.press("shift+Tab", expect=["退　出"])
    ear.press("shift+Tab", expect=["随机分组 push button"])
    spoken = ear.press("Return", expect=["分组完成"], quiet=1.5)
    check(said(spoken, "分组完成：第1次分组，共2组"), "the blinded run's end is announced")

    # 打印标签.
    spoken = ear.press("ctrl+l", expect=["打印标签", "标签(U)"], quiet=1.5)
    check(said(spoken, "打印标签"), "Ctrl+L opens 打印标签, spoken by its title")
    check(said(spoken, "标签(U)： combo box"), "the keyboard is on the first box, spoken by its caption 标签(U)")
    check(said(spoken, lambda t: t.startswith("每只动物一张")), "the first box's choice 每只动物一张 is spoken",
          limit="Orca 43 speaks a Qt 6.4 combo box by its caption and role, without its current choice")
    spoken = ear.press("Tab", expect=["笼号所在列"])
    check(said(spoken, "笼号所在列"), "Tab: the cage column box is spoken by its caption")
    spoken = ear.press("Tab", expect=["课题名称或编号"])
    check(said(spoken, "课题名称或编号"), "Tab: the study box is spoken by its name")
    spoken = ear.press("Tab", expect=["印编号的二维码"])
    check(said(spoken, "印编号的二维码 check box checked"), "Tab: the QR code check box is spoken, checked")
    spoken = ear.press("Escape", expect=["随机分组 frame"], quiet=1.0)
    check(said(spoken, "随机分组 frame"), "Escape closes 打印标签; the main window has the keyboard")

    # 方法段落.
    spoken = ear.menu_command("alt+g", "m", expect=["方法段落"])
    check(said(spoken, "方法段落"), "分组 → 方法段落 opens the dialog, spoken by its title")
    check(said(spoken, "中文(Z)： read only text"), "the keyboard is on the Chinese paragraph, spoken by its caption")
    check(said(spoken, "将8个受试对象随机分为2组"), "the Chinese paragraph is read out")
    spoken = ear.press("alt+c", expect=["已复制中文方法段落"], quiet=1.0)
    check(said(spoken, "已复制中文方法段落"), "Alt+C copies it, and the copy is announced")
    spoken = ear.press("Escape", expect=["随机分组 frame"], quiet=1.0)
    check(said(spoken, "随机分组 frame"), "Escape closes 方法段落")

    # The key's warning.
    spoken = ear.menu_command("alt+b", "k", expect=["请单独保管", "取消 push button"])
    check(said(spoken, "请单独保管"), "盲法 → 保存揭盲钥匙为CSV: the warning is read out")
    check(said(spoken, "取消 push button"), "the keyboard is on 取消, spoken as a button")
    spoken = ear.press("Escape", expect=["随机分组 frame"], quiet=1.0)
    check(said(spoken, "随机分组 frame") and not said(spoken, "保存揭盲钥匙（请单独保管）"),
          "Escape saves nothing: no file dialog, the main window has the keyboard")

    # The unblind question, then the key.
    spoken = ear.menu_command("alt+b", "u", expect=["确定要揭盲吗", "取消(N) push button"])
    check(said(spoken, "确定要揭盲吗"), "盲法 → 揭盲: the question is read out")
    check(said(spoken, "取消(N) push button"), "the keyboard is on 取消, spoken as a button")
    spoken = ear.press("Escape", expect=["随机分组 frame"], quiet=1.0)
    check(said(spoken, "随机分组 frame") and not said(spoken, "揭盲钥匙："), "Escape keeps the key hidden")
    ear.menu_command("alt+b", "u", expect=["取消(N) push button"])
    spoken = ear.press("alt+y", expect=["揭盲钥匙"], quiet=1.5)
    check(said(spoken, "揭盲钥匙：编码、组别、处理"), "Alt+Y shows the key; its table is spoken by its name")
    check(said(spoken, lambda t: "编码" in t and ("A" in t or "B" in t)), "the table's current cell is spoken",
          limit="Orca 43 speaks a Qt 6.4 table's name on focus, its cell only on moving")
    spoken = ear.press("Down", expect=[lambda t: True])
    check(said(spoken, lambda t: "B" in t or "2组" in t or "HighDose" in t or "Vehicle" in t),
          "Down in the key speaks the next row's cell")
    spoken = ear.press("Tab", expect=["关闭 push button"])
    check(said(spoken, "关闭 push button"), "Tab leaves the table for 关闭 in one press")
    spoken = ear.press("Escape", expect=["随机分组 frame"], quiet=1.0)
    check(said(spoken, "随机分组 frame"), "Escape closes the key")

    # The key saved past its warning, the record saved, and the two checked.
    key_path, record_path = "key.csv", "record.json"
    ear.menu_command("alt+b", "k", expect=["取消 push button"])
    ear.press("alt+s", expect=["保存揭盲钥匙（请单独保管）"], quiet=1.0)
    ear.press("ctrl+a", expect=[lambda t: True])
    ear.type(key_path)
    spoken = ear.press("Return", expect=["已保存揭盲钥匙"], quiet=1.0)
    check(said(spoken, "已保存揭盲钥匙：key.csv"), "saving the key is announced")
    ear.press("ctrl+r", expect=["保存运行记录"], quiet=1.0)
    ear.press("ctrl+a", expect=[lambda t: True])
    ear.type(record_path)
    ear.press("Return", expect=["已保存运行记录"], quiet=1.0)
    spoken = ear.menu_command("alt+b", "v", expect=["核对揭盲钥匙：选择运行记录"])
    check(said(spoken, "核对揭盲钥匙：选择运行记录"), "核对揭盲钥匙 asks for the record, spoken by the dialog's title")
    ear.press("ctrl+a", expect=[lambda t: True])
    ear.type(record_path)
    spoken = ear.press("Return", expect=["核对揭盲钥匙：选择揭盲钥匙文件"], quiet=1.0)
    check(said(spoken, "核对揭盲钥匙：选择揭盲钥匙文件"), "then for the key, spoken by the dialog's title")
    ear.press("ctrl+a", expect=[lambda t: True])
    ear.type(key_path)
    spoken = ear.press("Return", expect=["相符"], quiet=1.5)
    check(said(spoken, "揭盲钥匙与运行记录相符（第1次运行"), "the check's result box is read out: the key matches")
    spoken = ear.press("Return", expect=["随机分组 frame"], quiet=1.0)
    check(said(spoken, "随机分组 frame"), "Enter closes the result box; the main window has the keyboard")


OVERALL_SECONDS = 260

sys.exit(orca_listening.run_session(run, OVERALL_SECONDS, keep_folder=args.keep))
