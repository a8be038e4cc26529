#!/usr/bin/python3
"""A window manager that, once told to, declines requests to bring a window forward.

    declining_wm.py READY DECLINE      (on DISPLAY)

It maps and places every window as asked and keeps an active window (_NET_ACTIVE_WINDOW and
the keyboard). A request to make a window active is granted at once, until the file DECLINE
exists. From then on an application's request is declined the way a window manager keeps a
window from taking the keyboard away from the user: the window is marked as asking for the
user's attention (_NET_WM_STATE_DEMANDS_ATTENTION), and nothing else changes. GIVE_IN_S
seconds later it gives in, as when the user clicks the marked window: the window becomes
active and the mark goes. A request from a pager (xdotool windowactivate) is always granted.
READY is written once it manages the display.
"""
import os
import sys
import time

from Xlib import X, Xatom, display

# Longer than a program takes to read the mark on a busy machine, shorter than a program
# that waited for the window to come forward would wait.
GIVE_IN_S = 8


class Manager:
    def __init__(self, decline_file):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.decline_file = decline_file
        self.atom = self.d.intern_atom
        self.given_in = []  # (when, window) of declined requests
        self.root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()
        supported = [self.atom(n) for n in ("_NET_ACTIVE_WINDOW", "_NET_WM_STATE", "_NET_WM_STATE_DEMANDS_ATTENTION")]
        self.root.change_property(self.atom("_NET_SUPPORTED"), Xatom.ATOM, 32, supported)
        self.own = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly)
        self.own.map()
        self.activate(self.own)

    def activate(self, window):
        self.root.change_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW, 32, [window.id])
        window.change_property(self.atom("_NET_WM_STATE"), Xatom.ATOM, 32, [])
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.flush()

    def decline(self, window):
        attention = self.atom("_NET_WM_STATE_DEMANDS_ATTENTION")
        window.change_property(self.atom("_NET_WM_STATE"), Xatom.ATOM, 32, [attention])
        self.given_in.append((time.monotonic() + GIVE_IN_S, window))
        self.d.flush()

    def on_request(self, e):
        window = self.d.create_resource_object("window", e.window.id)
        source = e.data[1][0]
        if source == 1 and os.path.exists(self.decline_file):
            self.decline(window)
        else:
            self.activate(window)

    def handle(self, e):
        if e.type == X.MapRequest:
            e.window.map()
        elif e.type == X.ConfigureRequest:
            e.window.configure(x=e.x, y=e.y, width=e.width, height=e.height, border_width=e.border_width)
        elif e.type == X.ClientMessage and e.client_type == self.atom("_NET_ACTIVE_WINDOW"):
            self.on_request(e)

    def run(self):
        while True:
            while self.d.pending_events():
                self.handle(self.d.next_event())
            now = time.monotonic()
            for when, window in [g for g in self.given_in if g[0] <= now]:
                self.given_in.remove((when, window))
                try:
                    self.activate(window)
                except Exception:  # the window went meanwhile
                    pass
            time.sleep(0.02)


def main():
    ready, decline_file = sys.argv[1], sys.argv[2]
    manager = Manager(decline_file)
    with open(ready, "w") as f:
        f.write("managing\n")
    manager.run()


if __name__ == "__main__":
    main()
