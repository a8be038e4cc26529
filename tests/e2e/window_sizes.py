#!/usr/bin/env python3
"""Notes how the display's top-level windows are made, mapped and sized, until it is ended.

    window_sizes.py OUT      (DISPLAY: a display without a window manager)

One line a change, as the server reports it: "size WINDOW WIDTH HEIGHT" when a window is made
or takes another size, "map WINDOW" when it is mapped (WINDOW in decimal, as xdotool prints
it). The server queues the reports for this program however busy the machine is, so a change
that lasted a moment is noted too, which polling from outside could miss.
"""
import ctypes
import sys

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
CREATE_NOTIFY = 16
MAP_NOTIFY = 19
CONFIGURE_NOTIFY = 22


class CreateEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int)]


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class ConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("create", CreateEvent), ("map", MapEvent), ("configure", ConfigureEvent),
                ("pad", ctypes.c_long * 24)]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: window_sizes.py OUT")
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    x.XSelectInput(display, x.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x.XSync(display, 0)
    with open(sys.argv[1], "w", buffering=1) as out:
        out.write("watching\n")
        event = Event()
        while True:
            x.XNextEvent(display, ctypes.byref(event))
            if event.type == CREATE_NOTIFY:
                e = event.create
                out.write("size %d %d %d\n" % (e.window, e.width, e.height))
            elif event.type == CONFIGURE_NOTIFY:
                e = event.configure
                out.write("size %d %d %d\n" % (e.window, e.width, e.height))
            elif event.type == MAP_NOTIFY:
                out.write("map %d\n" % event.map.window)


if __name__ == "__main__":
    main()
