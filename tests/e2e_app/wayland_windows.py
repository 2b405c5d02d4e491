#!/usr/bin/python3
"""The top-level windows a Wayland compositor shows, one a line, tab-separated:

    title  app-id  x y width height  focused  floating

x y width height: the client area in the compositor's layout (points). sway answers through
its IPC (swaymsg -t get_tree); weston through its debug stream (weston-debug scene-graph,
weston started with --debug), which knows neither focus nor floating ("-"). The end-to-end
driver reads the same lists through sway_windows() and weston_windows().

    wayland_windows.py sway|weston
"""
import json
import re
import subprocess
import sys


def sway_windows(tree):
    """The windows of sway's tree (get_tree), from the bottom of the stack up."""
    found = []

    def walk(node, floating):
        if node.get("pid") and node.get("visible", True):
            rect, inner = node["rect"], node["window_rect"]
            found.append({"title": node.get("name") or "", "app": node.get("app_id") or "",
                          "x": rect["x"] + inner["x"], "y": rect["y"] + inner["y"],
                          "w": inner["width"], "h": inner["height"],
                          "focused": bool(node.get("focused")), "floating": floating})
        for child in node.get("nodes", []):
            walk(child, floating)
        for child in node.get("floating_nodes", []):
            walk(child, True)

    walk(tree, False)
    return found


VIEW = re.compile(r"role xdg_toplevel, .*top-level window '(?P<title>.*)' of (?P<app>\S*), 0x")
POSITION = re.compile(r"position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")


def weston_windows(env=None):
    """The windows of weston's scene graph; focus and floating unknown (None)."""
    # The stream ends once weston has written the graph; a timeout guards a stuck one.
    text = subprocess.run(["weston-debug", "scene-graph"], capture_output=True, text=True, timeout=10,
                          env=env).stdout
    found, title = [], None
    for line in text.splitlines():
        view = VIEW.search(line)
        if view:
            title, app = view["title"], view["app"].rstrip(",")
            continue
        position = POSITION.search(line)
        if position and title is not None:
            x0, y0, x1, y1 = (int(v) for v in position.groups())
            found.append({"title": title, "app": app, "x": x0, "y": y0, "w": x1 - x0, "h": y1 - y0,
                          "focused": None, "floating": None})
            title = None
    return found


def main():
    which = sys.argv[1] if len(sys.argv) > 1 else ""
    if which not in ("sway", "weston"):
        sys.exit("usage: wayland_windows.py sway|weston")
    try:
        if which == "sway":
            tree = subprocess.run(["swaymsg", "-t", "get_tree"], check=True, capture_output=True, text=True,
                                  timeout=10).stdout
            windows = sway_windows(json.loads(tree))
        else:
            windows = weston_windows()
    except (OSError, subprocess.SubprocessError, ValueError, KeyError) as error:
        sys.exit(f"wayland_windows: {which} gave no window list: {error}")
    flag = {True: "yes", False: "no", None: "-"}
    for w in windows:
        print("\t".join(str(v) for v in (w["title"], w["app"], w["x"], w["y"], w["w"], w["h"],
                                         flag[w["focused"]], flag[w["floating"]])))


if __name__ == "__main__":
    main()
