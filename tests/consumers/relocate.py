#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Moves an installed tree the way a binary package manager does when it unpacks a
package built under a placeholder prefix.

Usage: relocate.py OLD NEW TREE [slash]. Every file under TREE that holds OLD gets NEW in
its place. A text file is rewritten plainly. In a binary file (one with a NUL byte), each
NUL-terminated string that holds OLD is rewritten in place, and the bytes it loses are
padded with NULs, so that nothing else in the file moves. With "slash", a string whose
rest after OLD is 7 bytes or longer is padded with "/" in front instead, as some package
managers do so that a path stays a path. NEW must not be longer.
"""

import os
import sys


def relocate_binary(data, old, new, slash):
    out = bytearray(data)
    at = data.find(old)
    while at != -1:
        start = data.rfind(b"\0", 0, at) + 1
        end = data.find(b"\0", at)
        end = len(data) if end == -1 else end
        string = data[start:end]
        moved = string.replace(old, new)
        lost = len(string) - len(moved)
        rest = string[string.find(old) + len(old):]
        if slash and len(rest) >= 7:
            out[start:end] = b"/" * lost + moved
        else:
            out[start:end] = moved + b"\0" * lost
        at = data.find(old, end)
    return bytes(out)


def main():
    old, new, tree = (os.fsencode(a) for a in sys.argv[1:4])
    slash = sys.argv[4:] == ["slash"]
    if len(new) > len(old):
        sys.exit("the new prefix must not be longer than the placeholder")
    for folder, _, files in os.walk(tree):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            if old not in data:
                continue
            if b"\0" in data:
                data = relocate_binary(data, old, new, slash)
            else:
                data = data.replace(old, new)
            with open(path, "r+b") as f:
                f.write(data)
                f.truncate()


if __name__ == "__main__":
    main()
