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


def window_named(app, name):
    """The program's top-level window called NAME, or None."""
    return next((w for w in children(app) if w is not None and w.get_name() == name), None)


def with_modifier(mask, symbol):
    """Presses SYMBOL with the modifier keys of MASK held, as a user's chord."""
    Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
    key(symbol)
    Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)


def focus_sources():
    """A list that gains every object that takes the keyboard from now on,
    as a screen reader hears the focus move; registered once the program is
    on the bus (it learns of listeners as they come)."""
    sources = []
    listener = Atspi.EventListener.new(lambda e: sources.append(e.source) if e.detail1 == 1 else None)
    listener.register("object:state-changed:focused")
    _listeners.append(listener)  # kept alive as long as the checker runs
    return sources


_listeners = []
