#!/usr/bin/python3
"""Prints how a desktop entry starts its program, as a launcher reads it.

    entry_exec.py FILE KEY      KEY: Exec (its arguments, one a line, unquoted by the
                                desktop-entry rules) or Path (the working folder)
"""
import shlex
import sys


def value(path, key):
    in_entry = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                in_entry = line == "[Desktop Entry]"
            elif in_entry and line.startswith(key + "="):
                return line[len(key) + 1:]
    sys.exit(f"{path}: no {key}")


def unescape(text):
    # The string escapes of every value: \s \n \t \r \\.
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def main():
    path, key = sys.argv[1], sys.argv[2]
    text = unescape(value(path, key))
    if key == "Exec":
        # Inside double quotes \" \` \$ \\ stand for the character, as in a shell.
        for arg in shlex.split(text, posix=True):
            if not arg.startswith("%"):
                print(arg)
    else:
        print(text)


main()
