#!/usr/bin/env python3
"""Stamps a window with the user's last doing in it, now (_NET_WM_USER_TIME), as a program the
user types into does itself: a window manager then keeps an older request of another program
from taking the keyboard away from it.

    user_time.py WINDOW_ID      (WINDOW_ID as xdotool prints it, in decimal)

Exit code 1 when the display cannot be opened.
"""
import ctypes
import sys

PROPERTY_NOTIFY = 28
PROPERTY_CHANGE_MASK = 1 << 22
PROP_MODE_REPLACE = 0
PROP_MODE_APPEND = 2
XA_CARDINAL = 6


class XPropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xproperty", XPropertyEvent), ("pad", ctypes.c_long * 24)]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: user_time.py WINDOW_ID")
    window = int(sys.argv[1])
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    atom = x.XInternAtom(display, b"_NET_WM_USER_TIME", 0)
    x.XSelectInput(display, window, PROPERTY_CHANGE_MASK)
    # A change of no bytes comes back stamped with the server's time of now.
    x.XChangeProperty(display, window, atom, XA_CARDINAL, 32, PROP_MODE_APPEND, None, 0)
    event = XEvent()
    while True:
        x.XNextEvent(display, ctypes.byref(event))
        if event.type == PROPERTY_NOTIFY and event.xproperty.atom == atom:
            break
    now = (ctypes.c_long * 1)(event.xproperty.time)
    x.XChangeProperty(display, window, atom, XA_CARDINAL, 32, PROP_MODE_REPLACE, now, 1)
    x.XCloseDisplay(display)


if __name__ == "__main__":
    main()
