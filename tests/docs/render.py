#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Fails unless each Markdown FILE renders as written, with cmark-gfm (CommonMark with
GitHub's tables), the renderer that shows a newcomer the README.

Usage: render.py CMARK FILE... Every code fence stands on a line of its own (three
backquotes, and a language word at most) and is closed; every heading line outside code
blocks renders as a heading; every link to #anchor, in the same file or another of the
FILES, names a heading there, by the ids that GitHub gives headings.
"""

import html
import os
import re
import subprocess
import sys

FENCE = re.compile(r"^ {0,3}```")


def headings_of(path):
    """The heading texts of PATH outside code blocks, and the faults of its fences."""
    faults, headings, inside = [], [], False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if FENCE.match(line):
                if not re.fullmatch(r" {0,3}```[a-z0-9]*", line):
                    faults.append(f"{path}:{number}: a fence with text after it: {line}")
                inside = not inside if line.strip() == "```" or not inside else inside
                continue
            if not inside and re.match(r"#{1,6} ", line):
                headings.append(line.split(" ", 1)[1].strip())
    if inside:
        faults.append(f"{path}: a code fence is not closed")
    return headings, faults


def slug(text):
    """GitHub's anchor for a heading: lower case, punctuation dropped, blanks as '-'."""
    text = re.sub(r"[^\w\- ]", "", text.replace("`", "").lower())
    return text.replace(" ", "-")


def main():
    cmark, files = sys.argv[1], sys.argv[2:]
    faults, anchors = [], {}
    for path in files:
        headings, fence_faults = headings_of(path)
        faults += fence_faults
        anchors[os.path.basename(path)] = {slug(h) for h in headings}
        rendered = subprocess.run([cmark, "--extension", "table", path], check=True,
                                  capture_output=True, text=True).stdout
        shown = [html.unescape(re.sub(r"<[^>]+>", "", h))
                 for h in re.findall(r"<h[1-6]>(.*?)</h[1-6]>", rendered)]
        wanted = [h.replace("`", "") for h in headings]
        if shown != wanted:
            missing = [h for h in wanted if h not in shown]
            faults.append(f"{path}: {len(shown)} headings render, {len(wanted)} are written; "
                          f"not rendered: {missing}")
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for target, anchor in re.findall(r"\]\(([A-Za-z0-9_.-]*)#([^)\s]+)\)", text):
            name = target or os.path.basename(path)
            if name not in anchors:
                faults.append(f"{path}: a link to {target}#{anchor}, a file not checked")
            elif anchor not in anchors[name]:
                faults.append(f"{path}: a link to {name}#{anchor}, which no heading makes")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
