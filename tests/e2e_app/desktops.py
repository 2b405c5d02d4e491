"""One class per set-up: how the driver reaches a display server's windows, pointer, keyboard
and screen. The scenarios (e2e_app.py) see only these methods.

Coordinates a scenario gives are the main window's client area in device pixels; a window
is what find() returns (an X window id, or a Wayland window's line in the compositor's list).
"""
import json
import os
import re
import socket
import struct
import subprocess
import time

import pictures
from wayland_windows import sway_windows, weston_windows

HERE = os.path.dirname(os.path.abspath(__file__))


class Failure(Exception):
    pass


def wait_for(condition, seconds, interval=0.05):
    """condition() until it gives something true, at most seconds long; its last answer."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def run_tool(args, what, timeout=10, env=None, stdin=None):
    try:
        done = subprocess.run(args, capture_output=True, timeout=timeout, env=env, input=stdin)
    except FileNotFoundError:
        raise Failure(f"{args[0]} is not installed (scripts/setup.sh test installs it)")
    except subprocess.TimeoutExpired:
        raise Failure(f"{what}: {args[0]} did not answer in {timeout} s")
    if done.returncode != 0:
        raise Failure(f"{what}: {args[0]} exited with {done.returncode}: {done.stderr.decode(errors='replace').strip()}")
    return done.stdout


def modifier_split(chord):
    """'alt+question' -> (['alt'], 'question')."""
    parts = chord.split("+")
    return parts[:-1], parts[-1]


MODIFIER_KEYS = {"alt": "Alt_L", "shift": "Shift_L", "ctrl": "Control_L", "super": "Super_L"}


class Desktop:
    """What every set-up offers; a set-up that lacks something says so by failing."""
    name = "?"
    depth = 24
    wm = "none"
    pointer_in_pictures = False  # a compositor drawing its pointer into screenshots
    can_close_about = True       # a tool that sends a close request to any window
    scale = 1                    # device pixels a layout point

    def __init__(self, run, env):
        self.run = run
        self.env = env

    def environment(self, env):
        """The program's environment as a person's session gives it."""
        for name in ("SDL_VIDEODRIVER", "GDK_SCALE", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        return env

    def connect(self):
        pass

    def close(self):
        pass

    def restore(self):
        """No button or key held after a scenario that failed half-way."""

    def park(self):
        """The pointer out of the window."""

    def park_for_picture(self):
        if self.pointer_in_pictures:
            self.park()

    def settle(self, win):
        return win

    def about_placement(self, about, main):
        """Where the set-up shows the About box; a failure if it is wrong there."""
        return "shown"

    def about_on_top(self, main):
        return True

    def keyboard_back(self, main):
        """Waits until the main window has the keyboard again after a box closed."""

    def damage_mark(self):
        return None

    def expect_damage_covers(self, mark, changed):
        return None

    def unsupported(self, what):
        raise Failure(f"set-up {self.name} cannot {what}")

    def key_down(self, *names):
        self.unsupported("hold keys")

    def key_up(self, *names):
        self.unsupported("release held keys")

    def key_from_passing_source(self, name):
        """A key typed by a keyboard that leaves the seat right after."""
        self.unsupported("type from a key source that leaves")

    def property(self, win, name):
        self.unsupported(f"read the window property {name}")

    def minimize(self, win):
        self.unsupported("minimise a window")

    def set_output_scale(self, scale):
        self.unsupported("scale its output")

    def shot_around(self, main, margin):
        self.unsupported("capture around a window")


# --- X11 ---------------------------------------------------------------------------------

class X11(Desktop):
    """An X server (Xvfb), with or without a window manager; input through XTEST and
    captures by GetImage, both in this process."""

    def __init__(self, run, env, display_name=None):
        super().__init__(run, env)
        self.depth = int(env.get("DEPTH", "24"))
        self.wm = env.get("WM", "none")
        self.name = env.get("SETUP", "private")
        self.display_name = display_name or env["DISPLAY"]
        self.d = None

    def connect(self):
        try:
            from Xlib import X, XK, display, error
            from Xlib.ext import xtest
        except ImportError:
            raise Failure("python3-xlib is not installed (scripts/setup.sh test installs it)")
        self.X, self.XK, self.xerror, self.xtest = X, XK, error, xtest
        try:
            self.d = display.Display(self.display_name)
        except Exception as e:  # python-xlib raises several kinds here
            raise Failure(f"cannot open the X display {self.display_name}: {e}")
        # Errors of requests without replies (a window that went away meanwhile) are not ours.
        self.d.set_error_handler(lambda *args: None)
        self.root = self.d.screen().root
        if not self.d.has_extension("XTEST"):
            raise Failure(f"the X server on {self.display_name} has no XTEST")

    def close(self):
        if self.d is not None:
            try:
                self.d.close()
            except Exception:
                pass
            self.d = None

    def environment(self, env):
        env = super().environment(env)
        env["DISPLAY"] = self.display_name
        return env

    def atom(self, name):
        return self.d.intern_atom(name)

    def window(self, xid):
        return self.d.create_resource_object("window", xid)

    # --- windows
    def _title(self, w):
        prop = w.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        if prop is not None:
            return prop.value.decode(errors="replace") if isinstance(prop.value, bytes) else str(prop.value)
        name = w.get_wm_name()
        return name.decode(errors="replace") if isinstance(name, bytes) else name

    def find(self, title, visible=True):
        """The first window titled exactly title (shown, if visible), as an id, or None."""
        pending = [self.root]
        while pending:
            w = pending.pop(0)
            try:
                if w != self.root and self._title(w) == title and (
                        not visible or w.get_attributes().map_state == self.X.IsViewable):
                    return w.id
                pending.extend(w.query_tree().children)
            except (self.xerror.BadWindow, self.xerror.BadDrawable, self.xerror.BadMatch):
                continue
        return None

    def viewable(self, win):
        try:
            return self.window(win).get_attributes().map_state == self.X.IsViewable
        except (self.xerror.BadWindow, self.xerror.BadDrawable):
            return False

    def geometry(self, win):
        """(left, top) on the screen and (width, height) of a window's client area."""
        w = self.window(win)
        g = w.get_geometry()
        at = w.translate_coords(self.root, 0, 0)
        return -at.x, -at.y, g.width, g.height

    def client_size(self, win):
        return self.geometry(win)[2:]

    def has_focus(self, win):
        focus = self.d.get_input_focus().focus
        return not isinstance(focus, int) and focus.id == win

    def property(self, win, name):
        """A window property as a list of values (atoms as their names), or None."""
        w = self.window(win)
        if name == "WM_CLASS":
            return list(w.get_wm_class() or ())
        if name == "WM_NORMAL_HINTS":
            h = w.get_wm_normal_hints()
            return None if h is None else [h.min_width, h.min_height, h.max_width, h.max_height]
        prop = w.get_full_property(self.atom(name), self.X.AnyPropertyType)
        if prop is None:
            return None
        values = list(prop.value)
        if prop.property_type == self.atom("ATOM"):
            values = [self.d.get_atom_name(v) for v in values]
        return values

    # --- pictures
    def _image(self, win, rect=None):
        w = self.window(win)
        if rect is None:
            g = w.get_geometry()
            rect = (0, 0, g.width, g.height)
        x, y, width, height = rect
        reply = w.get_image(x, y, width, height, self.X.ZPixmap, 0xFFFFFFFF)
        visual = next((v for depth in self.d.screen().allowed_depths for v in depth.visuals
                       if v.visual_id == reply.visual), None)
        if visual is None:
            raise Failure(f"window {win:#x} has no true-colour visual")
        bpp = next(f.bits_per_pixel for f in self.d.display.info.pixmap_formats if f.depth == reply.depth)
        pad = next(f.scanline_pad for f in self.d.display.info.pixmap_formats if f.depth == reply.depth)
        line = (width * bpp + pad - 1) // pad * pad // 8
        return pictures.from_pixels(reply.data, width, height, line, bpp,
                                    (visual.red_mask, visual.green_mask, visual.blue_mask),
                                    big_endian=self.d.display.info.image_byte_order == self.X.MSBFirst)

    def shot(self, main):
        return self._image(main)

    def shot_window(self, win):
        return self._image(win)

    def precision(self):
        """Bits of red, green and blue the display keeps (8 at depth 30: the pictures' own)."""
        return (5, 6, 5) if self.depth == 16 else (8, 8, 8)

    # --- input
    def _fake(self, kind, detail=0, x=0, y=0):
        self.xtest.fake_input(self.d, kind, detail, x=x, y=y)

    def _root_point(self, main, x, y):
        at = self.root.translate_coords(self.window(main), x, y)
        return at.x, at.y

    def move_to_screen(self, x, y):
        self._fake(self.X.MotionNotify, x=x, y=y)
        self.d.sync()

    def move(self, main, x, y):
        self.move_to_screen(*self._root_point(main, x, y))

    def press(self, main, x, y, button=1):
        self.move(main, x, y)
        self._fake(self.X.ButtonPress, button)
        self.d.sync()

    def release(self, button=1):
        self._fake(self.X.ButtonRelease, button)
        self.d.sync()

    def _keycodes(self, name):
        """A key name's keycode and whether it needs Shift."""
        sym = self.XK.string_to_keysym(name)
        if not sym:
            raise Failure(f"no key named {name}")
        code = self.d.keysym_to_keycode(sym)
        if not code:
            raise Failure(f"the keyboard has no key {name}")
        return code, self.d.keycode_to_keysym(code, 0) != sym

    def key(self, chord):
        mods, name = modifier_split(chord)
        code, shifted = self._keycodes(name)
        held = [self._keycodes(MODIFIER_KEYS[m])[0] for m in mods]
        if shifted:
            held.append(self._keycodes("Shift_L")[0])
        for c in held:
            self._fake(self.X.KeyPress, c)
        self._fake(self.X.KeyPress, code)
        self._fake(self.X.KeyRelease, code)
        for c in reversed(held):
            self._fake(self.X.KeyRelease, c)
        self.d.sync()

    def key_down(self, *names):
        for n in names:
            self._fake(self.X.KeyPress, self._keycodes(n)[0])
        self.d.sync()

    def key_up(self, *names):
        for n in names:
            self._fake(self.X.KeyRelease, self._keycodes(n)[0])
        self.d.sync()

    def restore(self):
        if self.d is None:
            return
        try:
            for b in (1, 3):
                self._fake(self.X.ButtonRelease, b)
            for n in ("Alt_L", "Shift_L", "F4"):
                self._fake(self.X.KeyRelease, self._keycodes(n)[0])
            self.d.sync()
        except Exception:
            pass

    def park(self):
        self.move_to_screen(1020, 890)

    # --- the window manager's part
    def close_request(self, win, main):
        env = dict(os.environ, DISPLAY=self.display_name)
        run_tool([self.run.send_close, str(win)], "the close request", timeout=5, env=env)

    def _client_message(self, win, type_name, data):
        from Xlib.protocol import event
        message = event.ClientMessage(window=self.window(win), client_type=self.atom(type_name),
                                      data=(32, (data + [0] * 5)[:5]))
        self.root.send_event(message, event_mask=self.X.SubstructureRedirectMask | self.X.SubstructureNotifyMask)
        self.d.sync()

    def _unmapped_by(self, win, action):
        """Does action and waits for win's unmapping: the program may show it again at once."""
        w = self.window(win)
        w.change_attributes(event_mask=self.X.StructureNotifyMask)
        action()
        self.d.sync()

        def unmapped():
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == self.X.UnmapNotify and e.window.id == win:
                    return True
            return False
        gone = wait_for(unmapped, 5 * self.run.slow)
        w.change_attributes(event_mask=0)
        return gone

    def minimize(self, win):
        """Minimised as a person does it, once the window manager has taken it off the screen."""
        if not self._unmapped_by(win, lambda: self._client_message(win, "WM_CHANGE_STATE", [3])):  # IconicState
            raise Failure(f"{self.wm} does not minimise the window")

    def hide(self, main):
        """Out of sight as a person makes it: unmapped without a window manager, minimised
        under one."""
        if self.wm != "none":
            self.minimize(main)
        elif not self._unmapped_by(main, self.window(main).unmap):
            raise Failure("the window was not unmapped")

    def show(self, main):
        if self.wm == "none":
            self.window(main).map()
            self.d.sync()
        elif not self.viewable(main):
            self._client_message(main, "_NET_ACTIVE_WINDOW", [2, 0, 0])

    def keyboard_settles(self, main):
        """A window manager gives a returning window the keyboard a little later."""
        return self.wm == "none" or self.has_focus(main)

    def keyboard_back(self, main):
        # Whoever gives it back (the program itself without a window manager), a person types
        # on once the main window shows it has the keyboard.
        if not wait_for(lambda: self.has_focus(main), 5 * self.run.slow):
            raise Failure("the main window does not get the keyboard back")

    def identity(self, main, check):
        """What the window tells the desktop about itself, checked through check(ok, what)."""
        run = self.run
        if self.wm == "none":
            left, top, _, _ = self.geometry(main)
            check(left < 20 and top < 40, f"at the top left of the screen (client at {left}, {top})")
        wm_class = self.property(main, "WM_CLASS")
        check(run.desktop_name in wm_class, f"WM_CLASS names {run.desktop_name} ({wm_class})")
        hints = self.property(main, "WM_NORMAL_HINTS")
        w, h = run.client
        check(hints == [w, h, w, h], f"fixed size (minimum = maximum: {hints})")
        icon = self.property(main, "_NET_WM_ICON")
        check(bool(icon), "the window has an icon")
        # The close tool reports an id that names no window, rather than claiming success.
        done = subprocess.run([run.send_close, "0x7fffff0"], capture_output=True, text=True, timeout=10,
                              env=dict(os.environ, DISPLAY=self.display_name))
        check(done.returncode != 0 and "no window" in done.stderr,
              f"send_close names a missing window: {done.stderr.strip()} (exit {done.returncode})")

    def modal_probe(self):
        """A click on the main window that the About box must swallow, and the area to watch."""
        return self.run.start_xy, (0, 0) + self.run.client


# --- Wayland -------------------------------------------------------------------------------

class ProtocolLog:
    """What the program says and hears on the Wayland connection (WAYLAND_DEBUG=1 on its
    stderr): which surface is which window, where the keyboard is, what each commit damages."""
    CALL = re.compile(r"^\[\s*[\d.]+\]\s+(?:\{[^}]*\}\s+)?(->)?\s*([\w]+)@(\d+)\.(\w+)\((.*)\)\s*$")

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.role = {}       # xdg_surface id -> wl_surface id
        self.toplevel = {}   # xdg_toplevel id -> wl_surface id
        self.titles = {}     # wl_surface id -> title
        self.keyboard = None  # wl_surface id with the keyboard
        self.commits = []    # frames: (wl_surface id, [damage rectangles]) in order
        self.pending = {}
        self.lines = 0
        self.configured = 0  # the line of the last configure event
        self.acked = 0       # the line of the last acknowledgement of one

    def update(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except OSError:
            return self
        end = data.rfind(b"\n") + 1
        self.offset += end
        for line in data[:end].decode(errors="replace").splitlines():
            m = self.CALL.match(line)
            if m:
                self._line(bool(m[1]), m[2], int(m[3]), m[4], m[5])
        return self

    def _line(self, sent, interface, oid, name, args):
        self.lines += 1
        ids = [int(v) for v in re.findall(r"@(\d+)", args)]
        if sent and interface == "xdg_wm_base" and name == "get_xdg_surface" and len(ids) == 2:
            self.role[ids[0]] = ids[1]
        elif sent and interface == "xdg_surface" and name == "get_toplevel" and ids:
            self.toplevel[ids[0]] = self.role.get(oid)
        elif sent and interface == "xdg_toplevel" and name == "set_title":
            title = re.match(r'^"(.*)"$', args.strip())
            if title and self.toplevel.get(oid) is not None:
                self.titles[self.toplevel[oid]] = title[1]
        elif not sent and interface == "wl_keyboard" and name == "enter" and ids:
            self.keyboard = ids[0]
        elif not sent and interface == "wl_keyboard" and name == "leave":
            self.keyboard = None
        # A frame is a buffer attached, its damage, and the commit; damage sent without a
        # buffer (a toolkit redrawing on the compositor's frame callback) is not what the
        # program says it changed.
        elif sent and interface == "wl_surface" and name == "attach":
            self.pending[oid] = []
        elif sent and interface == "wl_surface" and name == "damage_buffer" and oid in self.pending:
            self.pending[oid].append(tuple(int(v) for v in args.split(",")))
        elif sent and interface == "wl_surface" and name == "commit" and oid in self.pending:
            self.commits.append((oid, self.pending.pop(oid)))
        elif not sent and interface == "xdg_surface" and name == "configure":
            self.configured = self.lines
        elif sent and interface == "xdg_surface" and name == "ack_configure":
            self.acked = self.lines

    def answered(self):
        """Whether the program has acknowledged the compositor's last configure."""
        return self.update().acked > self.configured

    def surface(self, title):
        return next((s for s, t in self.titles.items() if t == title), None)

    def keyboard_on(self, title):
        self.update()
        return self.keyboard is not None and self.keyboard == self.surface(title)


class Wayland(Desktop):
    """A Wayland compositor; the program's own protocol log shows its focus and damage."""

    def __init__(self, run, env):
        super().__init__(run, env)
        self.name = env["SETUP"]
        self.wm = env["WM"]
        self.log = None

    def environment(self, env):
        env = super().environment(env)
        env["XDG_RUNTIME_DIR"] = self.env["XDG_RUNTIME_DIR"]
        env["WAYLAND_DISPLAY"] = self.env["WAYLAND_DISPLAY"]
        env["WAYLAND_DEBUG"] = "1"
        self.log = ProtocolLog(self.run.path("app.stderr"))
        return env

    pointer_in_pictures = True

    def precision(self):
        return (8, 8, 8)

    def find(self, title, visible=True):
        return next((w for w in self.windows() if w["title"] == title), None)

    def viewable(self, win):
        return self.find(win["title"]) is not None

    def client_size(self, win):
        return win["w"] * self.scale, win["h"] * self.scale

    def settle(self, win):
        """The compositor may place the window after it first lists it (and again once it has
        activated it): its place once the program has drawn, has acknowledged the last
        configure, and the place has held for a few answers of the compositor."""
        run = self.run
        previous = [win]
        held = [0]

        def settled():
            now = self.find(win["title"])
            held[0] = held[0] + 1 if now == previous[0] and self.log.answered() else 0
            previous[0] = now
            return held[0] >= 3 and now is not None and self._first_frame(win["title"])
        if not wait_for(settled, 10 * run.slow, interval=0.1):
            raise Failure(f"the window does not settle in one place: {previous[0]}")
        return previous[0]

    def _first_frame(self, title):
        self.log.update()
        surface = self.log.surface(title)
        return any(s == surface and damage for s, damage in self.log.commits)

    def layout(self, main, x, y):
        return main["x"] + x // self.scale, main["y"] + y // self.scale

    def shot(self, main):
        return self.shot_layout(main["x"], main["y"], main["w"], main["h"])

    def shot_window(self, win):
        return self.shot(win)

    def shot_around(self, main, margin):
        return self.shot_layout(main["x"] - margin, main["y"] - margin, main["w"] + 2 * margin, main["h"] + 2 * margin)

    def move(self, main, x, y):
        self.pointer_to(*self.layout(main, x, y))

    def press(self, main, x, y, button=1):
        self.move(main, x, y)
        self.button(True, button)

    def release(self, button=1):
        self.button(False, button)

    def has_focus(self, win):
        return self.log.keyboard_on(win["title"])

    def keyboard_back(self, main):
        if not wait_for(lambda: self.log.keyboard_on(main["title"]), 5 * self.run.slow):
            raise Failure("the main window does not get the keyboard back")

    def keyboard_settles(self, main):
        return self.has_focus(main)

    def identity(self, main, check):
        # The desktop entry's name is the app id, by which the desktop finds its icon.
        check(main["app"] == self.run.desktop_name, f"app id {main['app']}")

    def modal_probe(self):
        # The box may sit over Start (and the compositor redraws the title bar as the focus
        # moves): the airspeed bar's down arrow, clear of the box, and the airspeed tape.
        return (257, 783), (0, 0, 130, 380)

    def damage_mark(self):
        return len(self.log.update().commits)

    def expect_damage_covers(self, mark, changed):
        """The first frame since the mark that brings any of the changed pixels must damage
        them all (one input's changes are presented together); the count it leaves out."""
        import numpy
        self.log.update()
        surface = self.log.surface(self.run.caption)
        for s, damage in self.log.commits[mark:]:
            covered = numpy.zeros(changed.shape, dtype=bool)
            for x, y, w, h in damage if s == surface else ():
                covered[max(0, y):max(0, y + h), max(0, x):max(0, x + w)] = True
            if (changed & covered).any():
                return int((changed & ~covered).sum())
        return int(changed.sum())

    def hide(self, main):
        self.unsupported("hide a window")

    def show(self, main):
        self.unsupported("show a window again")


class Sway(Wayland):
    """sway, headless: its IPC moves the pointer of the virtual seat devices, grim captures,
    wtype types."""

    def __init__(self, run, env):
        super().__init__(run, env)
        self.socket_path = env["SWAYSOCK"]

    def environment(self, env):
        # sway runs no X server: the program has Wayland only.
        env = super().environment(env)
        env.pop("DISPLAY", None)
        return env

    def ipc(self, kind, payload=""):
        data = payload.encode()
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(10)
            s.connect(self.socket_path)
            s.sendall(b"i3-ipc" + struct.pack("=II", len(data), kind) + data)
            head = b""
            while len(head) < 14:
                chunk = s.recv(14 - len(head))
                if not chunk:
                    raise Failure("sway closed its IPC connection")
                head += chunk
            length, _ = struct.unpack("=II", head[6:])
            body = b""
            while len(body) < length:
                chunk = s.recv(length - len(body))
                if not chunk:
                    raise Failure("sway closed its IPC connection")
                body += chunk
        return json.loads(body)

    def command(self, text):
        replies = self.ipc(0, text)
        bad = [r for r in replies if not r.get("success")]
        if bad:
            raise Failure(f"sway refused '{text}': {bad[0].get('error')}")

    def windows(self):
        return sway_windows(self.ipc(4))

    def shot_layout(self, x, y, w, h):
        import io
        from PIL import Image
        import numpy
        png = run_tool(["grim", "-g", f"{x},{y} {w}x{h}", "-"], "screenshot",
                       timeout=10 * self.run.slow, env=self._env())
        return numpy.asarray(Image.open(io.BytesIO(png)).convert("RGB"))

    def _env(self):
        return dict(os.environ, XDG_RUNTIME_DIR=self.env["XDG_RUNTIME_DIR"], WAYLAND_DISPLAY=self.env["WAYLAND_DISPLAY"])

    def pointer_to(self, x, y):
        self.command(f"seat - cursor set {x} {y}")

    def button(self, down, button):
        self.command(f"seat - cursor {'press' if down else 'release'} button{button}")

    def key(self, chord):
        mods, name = modifier_split(chord)
        if name == "question":
            name, mods = "slash", mods + ["shift"]
        args = ["wtype"]
        for m in mods:
            args += ["-M", m]
        args += ["-k", name]
        for m in mods:
            args += ["-m", m]
        run_tool(args, f"key {chord}", timeout=5 * self.run.slow, env=self._env())

    def key_from_passing_source(self, name):
        # Each wtype brings a virtual keyboard of its own and takes it away when done.
        self.key(name)

    def park(self):
        self.pointer_to(1590, 1690)

    def restore(self):
        for text in ("seat - cursor release button1", "output * scale 1", "workspace 1"):
            try:
                self.command(text)
            except Exception:
                pass

    def close_request(self, win, main):
        title = re.escape(win["title"]).replace('"', '\\"')
        self.command(f'[pid={self.run.app.pid} title="^{title}$"] kill')

    def identity(self, main, check):
        super().identity(main, check)
        check(main["floating"], "sway floats the window at its fixed size (it knows the size is fixed)")
        check(main["focused"], "the new window has the focus")

    def about_placement(self, about, main):
        # Over the main window, near its centre.
        inside = (about["x"] >= main["x"] and about["y"] >= main["y"]
                  and about["x"] + about["w"] <= main["x"] + main["w"]
                  and about["y"] + about["h"] <= main["y"] + main["h"])
        if not inside:
            raise Failure(f"the About box ({about}) is not over the main window")
        dx = (2 * about["x"] + about["w"]) // 2 - (2 * main["x"] + main["w"]) // 2
        dy = (2 * about["y"] + about["h"]) // 2 - (2 * main["y"] + main["h"]) // 2
        if abs(dx) > 40 or abs(dy) > 40:
            raise Failure(f"the About box is off the main window's centre by {dx},{dy}")
        return f"over the main window, centred ({dx},{dy} off)"

    def about_on_top(self, main):
        # sway lists from the bottom up: the box is last, with the keyboard.
        last = self.windows()[-1]
        return last["title"] == "About" and last["focused"]

    def hide(self, main):
        # sway has no minimising: another workspace shown.
        self.command("workspace 2")
        if not wait_for(lambda: not self.log.keyboard_on(main["title"]), 5 * self.run.slow):
            raise Failure("the window keeps the keyboard on another workspace")

    def show(self, main):
        self.command("workspace 1")

    def set_output_scale(self, scale):
        self.command(f"output * scale {scale}")
        self.scale = scale


class Weston(Wayland):
    """weston's X11 back end inside Xvfb: pointer, keys and captures through its X window;
    its window list from its debug stream (which knows neither focus nor floating)."""
    can_close_about = False  # weston has no tool that sends a close request

    def __init__(self, run, env):
        super().__init__(run, env)
        self.x = X11(run, env, display_name=env["DISPLAY"])
        self.output = int(env["WESTON_WINDOW"], 0)

    def connect(self):
        self.x.connect()

    def environment(self, env):
        # The program sees the X server weston shows in too and must choose Wayland by itself.
        env = super().environment(env)
        env["DISPLAY"] = self.env["DISPLAY"]
        return env

    def close(self):
        self.x.close()

    def windows(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.env["XDG_RUNTIME_DIR"], WAYLAND_DISPLAY=self.env["WAYLAND_DISPLAY"])
        try:
            return weston_windows(env)
        except (OSError, subprocess.SubprocessError) as e:
            raise Failure(f"weston gave no window list: {e}")

    def shot_layout(self, x, y, w, h):
        return self.x._image(self.output, (x, y, w, h))

    def pointer_to(self, x, y):
        at = self.x.root.translate_coords(self.x.window(self.output), x, y)
        self.x.move_to_screen(at.x, at.y)

    def button(self, down, button):
        self.x._fake(self.x.X.ButtonPress if down else self.x.X.ButtonRelease, button)
        self.x.d.sync()

    def key(self, chord):
        self.x.key(chord)

    def park(self):
        self.pointer_to(1020, 890)

    def restore(self):
        self.x.restore()

    def about_placement(self, about, main):
        # Its desktop shell places dialogs as any window.
        return f"placed by weston at {about['x']},{about['y']}"


class Gnome(Wayland):
    """GNOME's compositor (gnome-shell, headless, on a virtual monitor): its window list,
    virtual pointer and keyboard through the shell's script interface, captures through its
    screenshot interface, on the session bus the set-up started."""

    pointer_in_pictures = False

    def __init__(self, run, env):
        super().__init__(run, env)
        self.bus_address = env["DBUS_SESSION_BUS_ADDRESS"]
        self.bus = None

    def connect(self):
        try:
            import dbus
        except ImportError:
            raise Failure("python3-dbus is not installed (scripts/setup.sh test installs it)")
        try:
            self.bus = dbus.bus.BusConnection(self.bus_address)
            shell = self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell")
            self.shell = dbus.Interface(shell, "org.gnome.Shell")
            shots = self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell/Screenshot")
            self.shots = dbus.Interface(shots, "org.gnome.Shell.Screenshot")
        except dbus.DBusException as e:
            raise Failure(f"cannot reach gnome-shell on its session bus: {e}")
        self.eval("""
            const Clutter = imports.gi.Clutter;
            const seat = Clutter.get_default_backend().get_default_seat();
            globalThis.e2e = globalThis.e2e || {
                pointer: seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE),
                keyboard: seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE),
                now: () => imports.gi.GLib.get_monotonic_time(),
            };
            true""")

    def environment(self, env):
        env = super().environment(env)
        env.pop("DISPLAY", None)
        return env

    def eval(self, script):
        import dbus
        try:
            ok, answer = self.shell.Eval(script, timeout=10 * self.run.slow)
        except dbus.DBusException as e:
            raise Failure(f"gnome-shell did not answer: {e}")
        if not ok:
            raise Failure(f"gnome-shell failed a script: {answer}")
        return json.loads(answer) if answer else None

    def windows(self):
        return self.eval("""
            const focus = global.display.focus_window;
            const all = global.get_window_actors().map(a => a.meta_window).filter(w => !w.minimized);
            global.display.sort_windows_by_stacking(all).map(w => {
                const r = w.get_buffer_rect();
                return {title: w.get_title() || '', app: w.get_wm_class() || '', x: r.x, y: r.y,
                        w: r.width, h: r.height, focused: w === focus, floating: true};
            })""")

    def shot_layout(self, x, y, w, h):
        import dbus
        path = self.run.path("gnome_shot.png")
        try:
            ok, _ = self.shots.ScreenshotArea(x, y, w, h, False, path, timeout=10 * self.run.slow)
        except dbus.DBusException as e:
            raise Failure(f"gnome-shell took no screenshot: {e}")
        if not ok:
            raise Failure("gnome-shell took no screenshot")
        return pictures.load(path)

    def pointer_to(self, x, y):
        self.eval(f"e2e.pointer.notify_absolute_motion(e2e.now(), {x}, {y}); true")

    def button(self, down, button):
        if button in (4, 5):
            if down:
                direction = "UP" if button == 4 else "DOWN"
                self.eval("e2e.pointer.notify_discrete_scroll(e2e.now(), imports.gi.Clutter.ScrollDirection."
                          f"{direction}, imports.gi.Clutter.ScrollSource.WHEEL); true")
            return
        state = "PRESSED" if down else "RELEASED"
        self.eval(f"e2e.pointer.notify_button(e2e.now(), {button}, imports.gi.Clutter.ButtonState.{state}); true")

    def _keyval(self, name):
        from Xlib import XK
        sym = XK.string_to_keysym(name)
        if not sym:
            raise Failure(f"no key named {name}")
        return sym

    def key(self, chord):
        mods, name = modifier_split(chord)
        held = [self._keyval(MODIFIER_KEYS[m]) for m in mods]
        steps = [(k, "PRESSED") for k in held + [self._keyval(name)]]
        steps += [(self._keyval(name), "RELEASED")] + [(k, "RELEASED") for k in reversed(held)]
        self.eval("".join(f"e2e.keyboard.notify_keyval(e2e.now(), {k}, imports.gi.Clutter.KeyState.{s});"
                          for k, s in steps) + "true")

    def park(self):
        self.pointer_to(1020, 890)

    def restore(self):
        try:
            self.button(False, 1)
        except Exception:
            pass

    def _window_js(self, win):
        title = json.dumps(win["title"])
        return (f"global.get_window_actors().map(a => a.meta_window)"
                f".find(w => w.get_title() === {title} && w.get_pid() === {self.run.app.pid})")

    def close_request(self, win, main):
        self.eval(f"{self._window_js(win)}.delete(global.get_current_time()); true")

    def about_placement(self, about, main):
        # GNOME 43 centres over its owner only a window it knows as a modal dialog (through
        # GTK's own protocol); another window with an owner it places as any new window.
        owner = self.eval(f"(({self._window_js(about)}).get_transient_for() || {{get_title: () => ''}}).get_title()")
        if owner != main["title"]:
            raise Failure(f"GNOME does not know the About box's owner (it names \"{owner}\")")
        return f"owned by the main window, placed by GNOME at {about['x']},{about['y']}"

    def modal_probe(self):
        # The box sits over the top left panel (and its shadow changes with the focus): the
        # airspeed bar's down arrow, and the conventional airspeed tape it would move.
        return (257, 783), (0, 425, 220, 380)

    def about_on_top(self, main):
        last = self.windows()[-1]
        return last["title"] == "About" and last["focused"]

    def hide(self, main):
        self.eval(f"{self._window_js(main)}.minimize(); true")
        if not wait_for(lambda: self.find(main["title"]) is None, 5 * self.run.slow):
            raise Failure("GNOME does not minimise the window")

    def show(self, main):
        self.eval(f"const w = {self._window_js(main)}; w.unminimize(); w.activate(global.get_current_time()); true")


def for_setup(run, env):
    """The back end of a set-up's server.env."""
    kind = {"sway": Sway, "weston": Weston, "gnome": Gnome}.get(env.get("WM"))
    return kind(run, env) if kind else X11(run, env)
