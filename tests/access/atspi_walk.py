#!/usr/bin/python3
"""Walks a running program's windows as a screen reader finds them on the AT-SPI bus.

    atspi_walk.py <application name> <label> [--wait seconds] [--windows N]
                  [--type NAME=TEXT ...] [--press NAME]

Waits until the program shows its windows (and, with --type and --press, fills the named edit
boxes and presses the named control through its first action, as a screen reader's user does),
then reads every control below them: role, name,
whether it can take the focus and which actions it offers. Rows and cells inside lists are the
list's business and are not walked. Prints the counts and one line per fault, and exits 1 when
an actionable control has no name, cannot take the focus, or (being pressable and enabled)
offers no action; 2 when the program never showed up.
"""
import argparse
import sys
import time

import pyatspi

# Controls a person acts on.
ACTIONABLE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_LINK, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_PAGE_TAB_LIST,
}
# Controls that are pressed: they must say how.
PRESSABLE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_LINK,
}
HOLDS_ITEMS = {
    pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE,
}


def actionable(node):
    role = node.getRole()
    if role == pyatspi.ROLE_TEXT:
        # A text is acted on only where it can be edited; a read-only one is read.
        return node.getState().contains(pyatspi.STATE_EDITABLE)
    return role in ACTIONABLE


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


class Walk:
    def __init__(self):
        self.controls = 0
        self.actionable = 0
        self.unnamed = 0
        self.unfocusable = 0
        self.without_action = 0
        self.faults = []

    def fault(self, node, what):
        self.faults.append(f"{node.getRoleName()} '{node.name}' {what}")

    def visit(self, node, depth=0):
        if node is None or depth > 40:
            return
        try:
            states = node.getState()
        except Exception:  # a control gone while the walk runs
            return
        if not states.contains(pyatspi.STATE_VISIBLE):
            return
        self.controls += 1
        role = node.getRole()
        if actionable(node):
            self.actionable += 1
            if not (node.name or '').strip():
                self.unnamed += 1
                self.fault(node, "has no name")
            if not states.contains(pyatspi.STATE_FOCUSABLE):
                self.unfocusable += 1
                self.fault(node, "cannot take the focus")
            # A greyed control offers nothing until the window enables it.
            if (role in PRESSABLE and states.contains(pyatspi.STATE_ENABLED)
                    and not actions(node)):
                self.without_action += 1
                self.fault(node, "offers no action")
        if role in HOLDS_ITEMS:
            return
        for i in range(node.childCount):
            try:
                child = node.getChildAtIndex(i)
            except Exception:  # a control gone while the walk runs
                continue
            self.visit(child, depth + 1)


def find_application(name, windows, wait):
    deadline = time.monotonic() + wait
    while True:
        try:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == name:
                    shown = [w for w in app if w is not None
                             and w.getState().contains(pyatspi.STATE_VISIBLE)]
                    if len(shown) >= windows:
                        return app, shown
        except Exception:  # the registry or the program still starting
            pass
        if time.monotonic() > deadline:
            return None, []
        time.sleep(0.25)


def find_named(node, name, wanted, depth=0):
    if node is None or depth > 40:
        return None
    if node.name == name and wanted(node):
        return node
    for i in range(node.childCount):
        found = find_named(node.getChildAtIndex(i), name, wanted, depth + 1)
        if found is not None:
            return found
    return None


def editable(node):
    return node.getState().contains(pyatspi.STATE_EDITABLE)


def find_in(windows, name, wanted):
    for window in windows:
        target = find_named(window, name, wanted)
        if target is not None:
            return target
    return None


def settled(name, windows, wait):
    """The program's windows once what they show has stopped changing."""
    deadline = time.monotonic() + wait
    last = None
    while True:
        time.sleep(0.5)
        app, shown = find_application(name, windows, wait)
        walk = Walk()
        for window in shown:
            walk.visit(window)
        if walk.controls == last or time.monotonic() > deadline:
            return app, shown
        last = walk.controls


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("application")
    parser.add_argument("label")
    parser.add_argument("--wait", type=float, default=20)
    parser.add_argument("--windows", type=int, default=1)
    parser.add_argument("--type", action="append", default=[])
    parser.add_argument("--press")
    args = parser.parse_args()

    app, windows = settled(args.application, args.windows, args.wait)
    if app is None:
        print(f"FAIL: {args.label}: {args.application} never showed a window on the AT-SPI bus")
        return 2
    for entry in args.type:
        name, _, text = entry.partition("=")
        box = find_in(windows, name, editable)
        if box is None:
            print(f"FAIL: {args.label}: no edit box '{name}'")
            return 2
        box.queryEditableText().setTextContents(text)
    if args.press:
        target = find_in(windows, args.press, actions)
        if target is None:
            print(f"FAIL: {args.label}: no control '{args.press}' to press")
            return 2
        target.queryAction().doAction(0)
    app, windows = settled(args.application, args.windows, args.wait)
    walk = Walk()
    for window in windows:
        if not (window.name or '').strip():
            walk.fault(window, "window has no name")
        walk.visit(window)
    titles = ", ".join(f"'{w.name}'" for w in windows)
    print(f"{args.label} ({titles}): {walk.controls} controls, {walk.actionable} actionable, "
          f"{walk.unnamed} without a name, {walk.unfocusable} without focus, "
          f"{walk.without_action} without an action")
    for fault in walk.faults:
        print(f"  FAULT: {fault}")
    return 1 if walk.faults else 0


if __name__ == "__main__":
    sys.exit(main())
