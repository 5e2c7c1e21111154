"""What the AT-SPI checkers share: the checks they count, waiting on the
accessibility bus, walking the tree and pressing keys as a screen reader user
does. A checker imports it from its own folder."""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else "grouping"
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def pump(seconds):
    """Lets AT-SPI events arrive for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_for(condition, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        pump(0.05)
    return condition()


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def walk(node, depth=0):
    yield node
    if depth < 8:
        for child in children(node):
            if child is not None:
                yield from walk(child, depth + 1)


def key(symbol):
    Atspi.generate_keyboard_event(symbol, None, Atspi.KeySynthType.SYM)
    pump(0.05)


def find_application():
    """The program under test on the desktop, or None."""
    return next((a for a in children(Atspi.get_desktop(0)) if a is not None and a.get_name() == PROGRAM), None)
