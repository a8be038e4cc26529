#!/usr/bin/python3
"""Prints the texts of a shown box as the accessibility bus hands them to a screen reader.

    box_text.py TITLE      (the session bus in DBUS_SESSION_BUS_ADDRESS; the program under
                            test started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)

Every label of the first window named TITLE (below an application), one a line, with its line breaks as "\\n".
Exit code 1 when no such window is there.
"""
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"


def a11y_bus():
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    return dbus.bus.BusConnection(address)


class Node:
    def __init__(self, bus, name, path):
        self.object = bus.get_object(str(name), str(path), introspect=False)
        self.bus = bus

    def name(self):
        return str(self.object.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))

    def role(self):
        return str(self.object.GetRoleName(dbus_interface=ACCESSIBLE))

    def children(self):
        return [Node(self.bus, n, p) for n, p in self.object.GetChildren(dbus_interface=ACCESSIBLE)]


def find(node, title, depth=0):
    if depth > 1 and node.name() == title:
        return node
    for child in node.children():
        found = find(child, title, depth + 1)
        if found:
            return found
    return None


def labels(node):
    out = []
    for child in node.children():
        if child.role() == "label" and child.name():
            out.append(child.name())
        out.extend(labels(child))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: box_text.py TITLE")
    bus = a11y_bus()
    root = Node(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    box = find(root, sys.argv[1])
    if not box:
        print("no window named %r on the accessibility bus" % sys.argv[1], file=sys.stderr)
        sys.exit(1)
    for text in labels(box):
        print(text.replace("\n", "\\n"))


if __name__ == "__main__":
    main()
