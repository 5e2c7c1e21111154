"""How a checker reads a dialog as a screen reader user meets it, by keys:
the controls in it and the names heard for them, a Tab round through it, and
key presses with modifiers. Imported from its own folder, with atspi_support."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from atspi_support import children, key, pump, wait_for, walk, with_modifier  # noqa: E402

SHIFT_MASK, CONTROL_MASK, ALT_MASK = 1 << 0, 1 << 2, 1 << 3
TAB, RETURN, ESCAPE, DOWN, SPACE = 0xFF09, 0xFF0D, 0xFF1B, 0xFF54, 0x20
CONTROLS = (Atspi.Role.PUSH_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON, Atspi.Role.COMBO_BOX,
            Atspi.Role.LIST, Atspi.Role.LIST_BOX, Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.SPIN_BUTTON,
            Atspi.Role.TABLE)


def safe(getter, node, default=None):
    """What `getter` reads of NODE, or `default` once the program has let the node go."""
    try:
        return getter(node)
    except (GLib.GError, AttributeError):
        return default


def name_of(node):
    return safe(lambda n: n.get_name(), node)


def role_of(node):
    return safe(lambda n: n.get_role(), node)


def window_named(app, name):
    """The program's top-level window called NAME, or None; a window the
    program is letting go of is passed over rather than raising."""
    return next((w for w in children(app) if w is not None and name_of(w) == name), None)


def typed(text):
    Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)
    pump(0.05)


def label_of(node):
    """The caption that labels NODE, as a screen reader says it before the control."""
    for relation in safe(lambda n: n.get_relation_set(), node, []):
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY and relation.get_n_targets() > 0:
            return relation.get_target(0).get_name()
    return ""


def heard(node):
    """The name a listener hears for a control: its own, or for a combo box
    (whose own name is its current choice) its caption's, without the colon."""
    if node is None:
        return None
    if role_of(node) == Atspi.Role.COMBO_BOX:
        return (label_of(node) or "").rstrip("：")
    return name_of(node)


def is_control(node):
    role = role_of(node)
    parent = safe(lambda n: n.get_parent(), node)
    if parent is not None and role_of(parent) in (Atspi.Role.COMBO_BOX, Atspi.Role.TABLE):
        return False  # a combo box's popup or a table's cells, heard with their owner
    if role in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
        return safe(lambda n: n.get_state_set().contains(Atspi.StateType.FOCUSABLE), node, False)
    return role in CONTROLS


def controls_of(dialog):
    return [n for n in walk(dialog) if is_control(n)]


def is_default(node):
    safe(lambda n: n.clear_cache(), node)  # the state as it is now, not as last told
    return safe(lambda n: n.get_state_set().contains(Atspi.StateType.IS_DEFAULT), node, False)


class FocusLog:
    """Every control the keyboard comes to, as the focus events tell it."""

    def __init__(self):
        self.events = []
        self._listener = Atspi.EventListener.new(lambda e: self.events.append(e.source) if e.detail1 == 1 else None)
        self._listener.register("object:state-changed:focused")

    def last(self):
        return self.events[-1] if self.events else None

    def heard_last(self):
        return heard(self.last())

    def press(self, symbol, mask=0, seconds=3.0):
        """Presses a key and returns the name heard for the control it brings the keyboard to."""
        before = len(self.events)
        if mask:
            with_modifier(mask, symbol)
        else:
            key(symbol)
        wait_for(lambda: len(self.events) > before, seconds)
        return self.heard_last()

    def tab_round(self, first, most):
        """The names heard pressing Tab from the control named `first` until
        the keyboard is back on it (or `most` presses)."""
        stops = []
        for _ in range(most):
            stops.append(self.press(TAB))
            if stops[-1] == first:
                break
        return stops


def type_eight_subjects_in_two_groups():
    """From the total box on, by keys: 8 subjects in 2 groups, then each
    subject's ID (101 to 108) and weight typed into the roster."""
    typed("8")
    key(TAB)
    typed("2")
    key(TAB)
    for _ in range(3):  # tolerance, 随机分组, 退出: to the roster
        key(TAB)
    pump(0.3)
    for i in range(1, 9):
        typed(str(100 + i))
        key(RETURN)
        typed(str(150 + (i * 37) % 101))
        key(RETURN)
    pump(0.3)
