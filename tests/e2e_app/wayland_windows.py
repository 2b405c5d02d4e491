#!/usr/bin/python3
"""The top-level windows a Wayland compositor shows, one a line, tab-separated:

    title  app-id  x y width height  focused  floating

x y width height: the client area in the compositor's layout (points). sway answers through
its IPC (swaymsg -t get_tree); weston through its debug stream (weston-debug scene-graph,
weston started with --debug), which knows neither focus nor floating ("-").

    wayland_windows.py sway|weston
"""
import json
import re
import subprocess
import sys


def sway():
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], check=True, capture_output=True,
                                     text=True, timeout=10).stdout)

    def walk(node, floating):
        if node.get("pid") and node.get("visible", True):
            rect, inner = node["rect"], node["window_rect"]
            yield (node.get("name") or "", node.get("app_id") or "", rect["x"] + inner["x"], rect["y"] + inner["y"],
                   inner["width"], inner["height"], "yes" if node.get("focused") else "no",
                   "yes" if floating else "no")
        for child in node.get("nodes", []):
            yield from walk(child, floating)
        for child in node.get("floating_nodes", []):
            yield from walk(child, True)

    return list(walk(tree, False))


VIEW = re.compile(r"role xdg_toplevel, .*top-level window '(?P<title>.*)' of (?P<app>\S*), 0x")
POSITION = re.compile(r"position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")


def weston():
    # The stream ends once weston has written the graph; a timeout guards a stuck one.
    text = subprocess.run(["weston-debug", "scene-graph"], capture_output=True, text=True, timeout=10).stdout
    windows, title = [], None
    for line in text.splitlines():
        view = VIEW.search(line)
        if view:
            title, app = view["title"], view["app"].rstrip(",")
            continue
        position = POSITION.search(line)
        if position and title is not None:
            x0, y0, x1, y1 = (int(v) for v in position.groups())
            windows.append((title, app, x0, y0, x1 - x0, y1 - y0, "-", "-"))
            title = None
    return windows


def main():
    which = sys.argv[1] if len(sys.argv) > 1 else ""
    if which not in ("sway", "weston"):
        sys.exit("usage: wayland_windows.py sway|weston")
    try:
        windows = sway() if which == "sway" else weston()
    except (OSError, subprocess.SubprocessError, ValueError, KeyError) as error:
        sys.exit(f"wayland_windows: {which} gave no window list: {error}")
    for w in windows:
        print("\t".join(str(v) for v in w))


if __name__ == "__main__":
    main()
