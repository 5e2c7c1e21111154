#!/usr/bin/python3
"""Chooses the best of N attempts as a screen reader user does, by keys, and
reads it through AT-SPI: 分组 → 择优分组 (Alt+G, B) opens a dialog named
择优分组 whose check box, number box and thread box carry their names; the
grouping button then says the search is on, and a search that ends with groups
is told as a notification naming the chosen attempt. Exits non-zero with the
failed checks listed."""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_support import check, failures, find_application, key, pump, wait_for, walk  # noqa: E402
from dialog_reading import (ALT_MASK, CONTROL_MASK, RETURN, SHIFT_MASK, SPACE, TAB, safe,  # noqa: E402
                            type_eight_subjects_in_two_groups, typed, window_named, with_modifier)


app = wait_for(find_application, 20.0)
if not check(app is not None, "the program is on the accessibility bus"):
    sys.exit(1)
frame = wait_for(lambda: window_named(app, "随机分组"))
check(frame is not None, "the window is up")
focus_events = []
listener = Atspi.EventListener.new(lambda e: focus_events.append(e.source) if e.detail1 == 1 else None)
listener.register("object:state-changed:focused")
pump(0.5)

# 8 subjects in 2 groups, typed from the total box on.
type_eight_subjects_in_two_groups()

with_modifier(ALT_MASK, ord("g"))
pump(0.3)
key(ord("b"))
dialog = wait_for(lambda: window_named(app, "择优分组"))
if check(dialog is not None, "Alt+G, B opens a dialog named 择优分组"):
    nodes = list(walk(dialog))
    roles = {}
    for node in nodes:
        roles.setdefault(safe(lambda n: n.get_role(), node), []).append(safe(lambda n: n.get_name(), node))
    check(any(n and n.startswith("从多次尝试中选出最均衡的分组") for n in roles.get(Atspi.Role.CHECK_BOX, [])),
          "its check box is named: %r" % roles.get(Atspi.Role.CHECK_BOX))
    check("尝试次数" in roles.get(Atspi.Role.TEXT, []), "its number box is named 尝试次数: %r" %
          roles.get(Atspi.Role.TEXT))
    check("线程数" in roles.get(Atspi.Role.SPIN_BUTTON, []), "its thread box is named 线程数: %r" %
          roles.get(Atspi.Role.SPIN_BUTTON))
    key(SPACE)
    key(TAB)
    with_modifier(CONTROL_MASK, ord("a"))
    typed("5000")
    key(RETURN)
    check(wait_for(lambda: window_named(app, "择优分组") is None), "Enter accepts and closes the dialog")

button = next((n for n in walk(frame) if safe(lambda n: n.get_role(), n) == Atspi.Role.PUSH_BUTTON
               and safe(lambda n: n.get_name(), n) == "随机分组"), None)
check(button is not None and "择优分组已开启" in (safe(lambda n: n.get_description(), button) or ""),
      "the grouping button says the search is on: %r" % (button and button.get_description()))

# Back from the roster to the grouping button, and Space presses it.
pump(0.3)
with_modifier(SHIFT_MASK, TAB)
with_modifier(SHIFT_MASK, TAB)
pump(0.3)
key(SPACE)


def told():
    return [safe(lambda n: n.get_name(), n) for n in walk(frame)
            if safe(lambda n: n.get_role(), n) == Atspi.Role.NOTIFICATION]


check(wait_for(lambda: any(t and t.startswith("分组完成：5000次尝试中第") and t.endswith("共2组") for t in told()),
               20.0),
      "the search's end is told as a notification: %r" % told())

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
