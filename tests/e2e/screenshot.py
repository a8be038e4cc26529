#!/usr/bin/env python3
"""Writes what a window shows as a PNG, as a user would see it on the screen.

    screenshot.py WINDOW_ID OUT.png [SECONDS [TALLER_THAN]] [--showing|--without RRGGBB:PIXELS]
                                  (WINDOW_ID in decimal, as xdotool prints it)

Reads the window's pixels from the X server (24-bit colour) and writes them with zlib alone,
so no image tool is needed. A window is found as soon as it exists, and a program paints it
some time after the server maps it, later on a busy machine: the picture is taken once the
window is mapped, shows more than one colour and two reads in a row agree (but for a text
cursor's blink, which a read on a busy machine may straddle), polled for up to
SECONDS (60 unless given). With TALLER_THAN, only a picture taller than that many pixels is
taken: a window that grows for a moment (to show a balloon) is caught while it has grown,
however busy the machine, by a run that starts this before it brings the moment about.
With --showing, only a picture in which at least PIXELS pixels have that colour is taken: a
compositor's output window, whose size never changes, is caught while it shows what has
that colour (a balloon's box), polled from before it comes; with --without, only one in which
fewer than PIXELS have it (the box gone from the output too). Exit code 1 when that does not
come.
"""
import array
import ctypes
import struct
import sys
import time
import zlib

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
IS_VIEWABLE = 2
POLL_SECONDS = 0.05


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p), ("pad", ctypes.c_char * 64)]


# The window may be unmapped or gone between two reads; Xlib's own handler would end the
# program, so an error only makes the read come back empty.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)


def shift_of(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift


def png(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def load_xlib():
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    x.XSetErrorHandler.restype = ctypes.c_void_p
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XSetErrorHandler(ctypes.cast(ERROR_HANDLER, ctypes.c_void_p))
    return x


def read_window(x, display, window):
    """(width, height, raw) of the window as it shows now, raw its 32-bit pixels as the server
    sends them; a text saying why not instead."""
    attributes = WindowAttributes()
    if not x.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
        return "there is no window %d" % window
    if attributes.map_state != IS_VIEWABLE:
        return "window %d is not mapped" % window
    image = x.XGetImage(display, window, 0, 0, attributes.width, attributes.height, ALL_PLANES, Z_PIXMAP)
    x.XSync(display, 0)
    if not image:
        return "window %d cannot be read" % window
    im = image.contents
    try:
        if im.bits_per_pixel != 32:
            return "window %d has %d bits a pixel, not 32" % (window, im.bits_per_pixel)
        data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        raw = b"".join(data[y * im.bytes_per_line:y * im.bytes_per_line + im.width * 4] for y in range(im.height))
        masks = (im.red_mask, im.green_mask, im.blue_mask)
        return (im.width, im.height, raw, masks)
    finally:
        x.XFree(im.data)
        x.XFree(image)


def rgb_rows(width, height, raw, masks):
    shifts = [shift_of(mask) for mask in masks]
    rows = []
    for y in range(height):
        pixels = struct.unpack("<%dI" % width, raw[y * width * 4:(y + 1) * width * 4])
        rows.append(bytes(b for p in pixels for b in ((p >> shifts[0]) & 255, (p >> shifts[1]) & 255,
                                                       (p >> shifts[2]) & 255)))
    return rows


def one_colour(raw):
    return raw == raw[:4] * (len(raw) // 4)


def pixels_of(raw, masks, rgb):
    """How many of the raw 32-bit pixels show the colour rgb (0xRRGGBB); the bits outside the
    colour masks are 0 on some servers and all set on others."""
    value = 0
    for mask, part in zip(masks, ((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255)):
        value |= part << shift_of(mask)
    pixels = array.array("I")
    pixels.frombytes(raw)
    if sys.byteorder != "little":
        pixels.byteswap()
    rest = 0xFFFFFFFF & ~(masks[0] | masks[1] | masks[2])
    return pixels.count(value) + (pixels.count(value | rest) if rest else 0)


# What a blinking text cursor changes between two reads, at the most: a few rows of one
# pixel's width, two or three at a high scale.
BLINK_PIXELS = 64


def nearly_same(seen, last):
    """Whether two reads of a window show the same picture, but for BLINK_PIXELS pixels."""
    if last is None or seen[:2] != last[:2]:
        return False
    if seen[2] == last[2]:
        return True
    row = seen[0] * 4
    differ = 0
    for y in range(seen[1]):
        a, b = seen[2][y * row:(y + 1) * row], last[2][y * row:(y + 1) * row]
        if a != b:
            differ += sum(a[x:x + 4] != b[x:x + 4] for x in range(0, row, 4))
            if differ > BLINK_PIXELS:
                return False
    return True


def painted_picture(x, display, window, seconds, taller_than, showing):
    """The window's picture once it is mapped, taller than asked, showing enough of the colour
    asked for, not of one colour, and the same twice in a row but for a cursor's blink."""
    end = time.monotonic() + seconds
    last = None
    while True:
        seen = read_window(x, display, window)
        if isinstance(seen, str):
            why, last = seen, None
        elif seen[1] <= taller_than:
            why, last = "window %d was never taller than %d pixels" % (window, taller_than), None
        elif showing and (pixels_of(seen[2], seen[3], showing[0]) >= showing[1]) != showing[2]:
            why, last = "window %d never showed %s %d pixels of #%06x" % (
                window, "at least" if showing[2] else "fewer than", showing[1], showing[0]), None
        elif one_colour(seen[2]):
            why, last = "window %d shows one colour only (not painted yet)" % window, None
        elif nearly_same(seen, last):
            return seen
        else:
            why, last = "window %d kept changing" % window, seen
        if time.monotonic() >= end:
            sys.exit("%s after %g s" % (why, seconds))
        time.sleep(POLL_SECONDS)


def main():
    args = sys.argv[1:]
    showing = None
    if len(args) >= 2 and args[-2] in ("--showing", "--without"):
        colour, _, count = args[-1].partition(":")
        showing = (int(colour, 16), int(count), args[-2] == "--showing")
        args = args[:-2]
    if len(args) not in (2, 3, 4):
        sys.exit("usage: screenshot.py WINDOW_ID OUT.png [SECONDS [TALLER_THAN]] [--showing|--without RRGGBB:PIXELS]")
    window = int(args[0])
    seconds = float(args[2]) if len(args) >= 3 else 60.0
    taller_than = int(args[3]) if len(args) == 4 else 0
    x = load_xlib()
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    width, height, raw, masks = painted_picture(x, display, window, seconds, taller_than, showing)
    with open(args[1], "wb") as out:
        out.write(png(width, height, rgb_rows(width, height, raw, masks)))
    x.XCloseDisplay(display)


if __name__ == "__main__":
    main()
