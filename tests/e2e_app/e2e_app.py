#!/usr/bin/python3
"""Drives the real program as a person would, on the display server that server.sh started in
SERVER_DIR (an X server of some depth, with or without a window manager, or a Wayland
compositor), or on one of its own, and checks screenshots at the pixels the picture fixes.
How each set-up is reached is desktops.py; the scenarios here are written once for all.

    e2e_app.py SCENARIO PROGRAM SEND_CLOSE OUTPUT_DIR TWIN [SERVER_DIR [PROXY]]

Which scenario runs under which set-up is the table in CMakeLists.txt. display_lost, scale2
and gdk_scale start an X server of their own, no_display none. TWIN renders the same session
in the headless host; PROXY is a display that refuses its first connection. Keys go to
whichever window has the keyboard, as a person types them. Exit 0 pass, 1 fail (a missing
tool too). Screenshots stay in OUTPUT_DIR.
"""
import glob
import os
import re
from shutil import which as shutil_which
import signal
import subprocess
import sys
import time

try:
    import numpy
    import pictures
except ImportError as e:
    sys.exit(f"FAIL: {e.name} is not installed for /usr/bin/python3 (scripts/setup.sh test installs it)")
from desktops import Failure, X11, for_setup, run_tool, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
CAPTION = "Quorlan Zeltra Demo v1.14"
DESKTOP_NAME = "org.orvale.Orvale"

# --- the layout of the 744 x 805 client area ----------------------------------------------
CLIENT = (744, 805)
PANEL_W, PANEL_H = 220, 380
PANELS = [(0, 0, PANEL_W, PANEL_H), (0, 425, PANEL_W, PANEL_H), (524, 0, PANEL_W, PANEL_H), (524, 425, PANEL_W, PANEL_H)]
START_XY, RESET_XY, STRESS_XY = (252, 401), (491, 401), (372, 401)
START_RECT = (200, 387, 105, 28)
ACCEL_READOUT = (270, 770, 95, 18)
VSPEED_READOUT = (379, 770, 95, 18)
AIRSPEED_READOUT = (44, 186, 51, 14)  # the black window of the non-linear airspeed tape
# Value scroll bars (right-aligned inside their 20-pixel rectangle).
ACCEL_BAR = (315, 510, 20, 215)
AIRSPEED_BAR = (245, 480, 20, 310)
VSPEED_BAR = (409, 510, 20, 215)
ALTITUDE_BAR = (479, 480, 20, 310)
WHOLE = (0, 0) + CLIENT

GREY_190, LIGHT_GREY, BLACK, BROWN, TREND_GREY = "BEBEBE", "E6E6E6", "000000", "804000", "808080"
# Grey tape (100, 100, 95) darkened by the linear zone tint (80, 75, 75) by exclusive or.
TINTED_TAPE = "342F14"
THUMB_FACE = "F0F0F0"


class Run:
    """One scenario's run: the program, its display server's back end, and the pictures."""
    caption = CAPTION
    desktop_name = DESKTOP_NAME
    client = CLIENT
    start_xy = START_XY

    def __init__(self, scenario, program, send_close, out, twin, server_dir, proxy):
        self.scenario, self.program, self.send_close, self.out = scenario, program, send_close, out
        self.twin_program, self.server_dir, self.proxy = twin, server_dir, proxy
        self.sanitized = os.environ.get("ORVALE_E2E_SANITIZED", "0") in ("1", "ON", "TRUE")
        # Sanitizer builds start, draw and exit more slowly; only the patience changes.
        self.slow = 3 if self.sanitized else 1
        self.desk = None
        self.app = None
        self.main = None
        self.shots = {}
        self.program_args, self.program_env = [], {}
        self.xvfb = None
        self.helpers = []

    # --- bookkeeping
    def path(self, name):
        return os.path.join(self.out, name)

    @staticmethod
    def log(text):
        print(text, flush=True)

    def ok(self, what):
        self.log(f"ok: {what}")

    def check(self, condition, what):
        if not condition:
            raise Failure(what)
        self.ok(what)

    # --- programs
    def exited(self):
        return self.app is None or self.app.poll() is not None

    def start_program(self):
        """The program as a person starts it: the set-up's display, no driver override."""
        env = self.desk.environment(dict(os.environ))
        env.update(self.program_env)
        self.app = subprocess.Popen([self.program] + self.program_args, env=env, stdin=subprocess.DEVNULL,
                                    stdout=open(self.path("app.stdout"), "wb"),
                                    stderr=open(self.path("app.stderr"), "wb"))
        win = wait_for(lambda: self.desk.find(CAPTION) or self.exited(), 15 * self.slow, interval=0.05)
        if self.exited():
            raise Failure("the program exited during start-up")
        if not win:
            raise Failure(f'no visible window titled "{CAPTION}"')
        self.main = self.desk.settle(win)
        self.await_drawn()
        self.log(f"main window {self.main}, program pid {self.app.pid}")

    def await_drawn(self):
        """Until the window shows a picture that holds still (its first frame, not a blank)."""
        previous = [None]

        def drawn():
            now = self.desk.shot(self.main)
            still = previous[0] is not None and numpy.array_equal(now, previous[0])
            previous[0] = now
            return still and not pictures.uniform(now)
        if not wait_for(drawn, 10 * self.slow):
            raise Failure("the window shows no still picture")

    def stop_program(self):
        if self.app is None:
            return
        if self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(2)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.app = None

    def run_twin(self, *args):
        if not self.twin_program or not os.access(self.twin_program, os.X_OK):
            raise Failure("no headless twin program")
        run_tool([self.twin_program] + [str(a) for a in args], "the headless twin", timeout=60)

    # --- pictures
    def shot(self, name):
        picture = self.desk.shot(self.main)
        self.shots[name] = picture
        pictures.save(picture, self.path(f"{name}.png"))
        return picture

    def picture(self, name):
        if name not in self.shots:
            self.shots[name] = pictures.load(self.path(f"{name}.png"))
        return self.shots[name]

    def expect_pixel(self, name, x, y, colour, what):
        got = pictures.pixel(self.picture(name), x, y)
        self.check(got == colour, f"{what}" if got == colour else f"{what}: pixel ({x}, {y}) of {name} is #{got}, expected #{colour}")

    def count(self, a, b, rect):
        return pictures.differing(self.picture(a), self.picture(b), rect)

    def expect_same(self, a, b, rect, what):
        n = self.count(a, b, rect)
        self.check(n == 0, what if n == 0 else f"{what}: {n} pixels differ between {a} and {b} in {rect}")

    def expect_differ(self, a, b, rect, what):
        n = self.count(a, b, rect)
        self.check(n > 0, f"{what} ({n} pixels)" if n else f"{what}: {a} and {b} are identical in {rect}")

    def await_pictures(self, mode, ref, name, rect, what):
        """Screenshots until the rectangle differs from (or equals) a reference: the program
        answers input a little later than the input arrives."""
        n = [None]

        def reached():
            self.shot(name)
            n[0] = self.count(ref, name, rect)
            return n[0] > 0 if mode == "differ" else n[0] == 0
        if wait_for(reached, 5 * self.slow):
            self.ok(f"{what} ({n[0]} pixels)" if mode == "differ" else what)
            return
        if mode == "differ":
            raise Failure(f"{what}: {name} did not change from {ref} in {rect}")
        raise Failure(f"{what}: {name} still differs from {ref} by {n[0]} pixels in {rect}")

    def await_differ(self, ref, name, rect, what):
        self.await_pictures("differ", ref, name, rect, what)

    def await_same(self, ref, name, rect, what):
        self.await_pictures("same", ref, name, rect, what)

    def await_still(self, name):
        """Screenshots until two in a row are the same and drawn (a window shown again shows
        one colour until the program has painted it): whatever was under way has landed."""
        previous = [self.shot(name)]

        def still():
            now = self.shot(name)
            same = numpy.array_equal(now, previous[0]) and not pictures.uniform(now)
            previous[0] = now
            return same
        if not wait_for(still, 5 * self.slow):
            raise Failure(f"{name}: the picture does not come to rest")

    def quiet(self, seconds):
        """A time in which something must not happen: waiting is the test."""
        time.sleep(seconds)

    # --- input
    def click(self, x, y):
        self.desk.press(self.main, x, y, 1)
        self.desk.release(1)

    def wheel(self, x, y, button):
        self.desk.press(self.main, x, y, button)
        self.desk.release(button)

    def key(self, chord):
        self.desk.key(chord)

    # --- windows
    def await_about(self, what):
        about = wait_for(lambda: self.desk.find("About"), 10 * self.slow)
        if not about:
            raise Failure(f'{what} opened no window titled "About"')
        self.ok(f"{what} opens the About window ({about})")
        return about

    def await_about_gone(self, what):
        if not wait_for(lambda: self.desk.find("About") is None, 5 * self.slow):
            raise Failure(f"{what}: the About window is still shown")
        # A compositor hands the keyboard back to the main window a moment after the box goes.
        self.desk.keyboard_back(self.main)
        self.ok(f"{what} closes the About window")

    def await_viewable(self, win, what):
        if not wait_for(lambda: self.desk.viewable(win), 5 * self.slow):
            raise Failure(f"{what}: window {win} is not shown")
        self.ok(what)

    def expect_client_size(self, w, h, what):
        got = tuple(self.desk.client_size(self.main))
        self.check(got == (w, h), f"{what}: client area {w}x{h}" if got == (w, h)
                   else f"{what}: the client area is {got[0]}x{got[1]}, not {w}x{h}")

    def close_and_expect_exit(self, keys=None):
        """The close request (or Alt+F4) ends the program within a second, with exit code 0."""
        what = keys or "the close request"
        started = time.monotonic()
        if keys:
            self.key(keys)
        else:
            if not os.access(self.send_close, os.X_OK):
                raise Failure(f"the close tool {self.send_close} is not built")
            self.desk.close_request(self.main, self.main)
        limit = 1.0 * self.slow
        try:
            rc = self.app.wait(limit)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program still runs {int((time.monotonic() - started) * 1000)} ms after {what}")
        elapsed = int((time.monotonic() - started) * 1000)
        self.app = None
        self.check(rc == 0, f"{what} ends the program with exit code 0 in {elapsed} ms" if rc == 0
                   else f"exit code {rc} after {what}, expected 0")

    # --- servers
    def start_xvfb(self, size="1024x900"):
        """An X server of this run's own (depth 24, no window manager)."""
        if not shutil_which("Xvfb"):
            raise Failure("Xvfb is not installed (scripts/setup.sh test installs it)")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size}x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=open(self.path("xvfb.log"), "wb"))
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number.isdigit():
            raise Failure(f"Xvfb gave no display number: {open(self.path('xvfb.log')).read()[-300:]}")
        self.log(f"Xvfb on :{number}")
        if self.desk:
            self.desk.close()
        self.desk = X11(self, {"SETUP": "private", "DEPTH": "24", "WM": "none"}, display_name=f":{number}")
        self.desk.connect()

    def stop_xvfb(self):
        if self.xvfb is not None:
            if self.desk:
                self.desk.close()
            self.xvfb.terminate()
            self.xvfb.wait()
            self.xvfb = None

    def use_server(self):
        """The set-up's shared display server, once the previous scenario's windows are gone."""
        env_file = os.path.join(self.server_dir or "", "server.env")
        if not os.path.isfile(env_file):
            raise Failure(f"no display server in {self.server_dir} (its start test did not run)")
        env = dict(line.rstrip("\n").split("=", 1) for line in open(env_file) if "=" in line)
        pid = env.get("COMPOSITOR_PID") or env.get("XVFB_PID")
        try:
            os.kill(int(pid), 0)
        except (OSError, ValueError, TypeError):
            raise Failure(f"the display server of set-up {env.get('SETUP')} is gone")
        self.desk = for_setup(self, env)
        self.desk.connect()
        wait_for(lambda: self.desk.find(CAPTION, visible=False) is None, 5)
        self.desk.park()
        self.log(f"set-up {env.get('SETUP')}: depth {self.desk.depth}, window manager {self.desk.wm}")

    def cleanup(self):
        self.stop_program()
        for h in self.helpers:
            h.terminate()
            h.wait()
        if self.desk:
            self.desk.restore()
        self.stop_xvfb()
        if self.desk:
            self.desk.close()

    def program_stderr(self):
        try:
            lines = open(self.path("app.stderr"), errors="replace").read().splitlines()
        except OSError:
            return []
        # The protocol log of a Wayland run is not the program's own words.
        return [l for l in lines if not re.match(r"^\[\s*[\d.]+\]", l)][-20:]


# --- scenarios -----------------------------------------------------------------------------

def startup(r):
    r.expect_client_size(*CLIENT, "start-up")
    r.desk.identity(r.main, r.check)
    r.shot("start")
    # The band between the halves: grey, with black lines on its second and last rows.
    for x, y, colour, what in [
            (10, 383, GREY_190, "band grey at the left edge"),
            (730, 400, GREY_190, "band grey at the right edge"),
            (10, 381, BLACK, "band line on its second row"),
            (730, 424, BLACK, "band line on its last row"),
            (10, 380, GREY_190, "band's first row is grey"),
            (230, 300, GREY_190, "centre column grey"),
            # Panels: light grey outside the tapes; only panel 2 has the brown bar.
            (200, 100, LIGHT_GREY, "panel 0 background"),
            (10, 0, LIGHT_GREY, "panel 0 top row keeps the panel fill"),
            (664, 375, BROWN, "brown bar under the non-linear altitude tape"),
            (664, 800, LIGHT_GREY, "no brown bar under the conventional altitude tape"),
            # The non-linear airspeed tape: tinted linear zone beside the bands, black readout.
            (44, 152, TINTED_TAPE, "upper linear zone tint"),
            (44, 240, TINTED_TAPE, "lower linear zone tint"),
            (46, 192, BLACK, "airspeed readout window"),
            # The trend bar of a rising speed; panel 1 shows the same bar, because both
            # airspeed tapes draw into one surface.
            (104, 152, TREND_GREY, "trend bar of the non-linear airspeed tape"),
            (104, 425 + 152, TREND_GREY, "panel 1 shows the trend bar of the shared surface")]:
        r.expect_pixel("start", x, y, colour, what)
    # Stopped clock: nothing moves, and a program with nothing to do sleeps. A quarter of a
    # core over two seconds is far above an idle loop and far below a busy one.
    hz = os.sysconf("SC_CLK_TCK")
    before = cpu_ticks(r.app.pid)
    r.quiet(2)
    used = cpu_ticks(r.app.pid) - before
    r.check(used <= hz // 2, f"idle with the clock stopped ({used} CPU ticks in 2 s)" if used <= hz // 2
            else f"the idle program used {used} of {2 * hz} CPU ticks in 2 s: a busy loop")
    r.shot("later")
    r.expect_same("start", "later", WHOLE, "the picture is still while the clock is stopped")


def cpu_ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def clock(r):
    r.shot("before")
    r.click(*START_XY)
    r.await_differ("before", "running0", PANELS[0], "Start sets the airspeed tape moving")
    r.await_differ("running0", "running1", PANELS[0], "the non-linear airspeed tape keeps moving")
    r.expect_differ("before", "running1", START_RECT, "the Start button changes its text")
    r.await_differ("running0", "running2", PANELS[1], "the conventional airspeed tape moves")
    r.expect_differ("running0", "running2", PANELS[2], "the non-linear altitude tape moves")
    r.expect_differ("running0", "running2", PANELS[3], "the conventional altitude tape moves")
    # Ticks draw the tapes without refilling the panels: their top rows keep the fill.
    r.expect_pixel("running2", 10, 0, LIGHT_GREY, "panel 0 keeps its top row while ticking")
    r.expect_pixel("running2", 10, 426, LIGHT_GREY, "panel 1 keeps its top rows while ticking")
    r.click(*START_XY)
    r.await_differ("running2", "stopping", START_RECT, "the button changes back when stopped")
    r.await_still("stopped0")
    r.quiet(0.5)
    r.shot("stopped1")
    r.expect_same("stopped0", "stopped1", WHOLE, "the picture is still after Stop")
    r.expect_same("before", "stopped1", ACCEL_READOUT, "acceleration readout unchanged by the clock")
    r.expect_same("before", "stopped1", VSPEED_READOUT, "vertical speed readout unchanged by the clock")


def bar_rows(r, a, b, bar):
    rows = pictures.differing_rows(r.picture(a), r.picture(b), bar)
    if rows is None:
        raise Failure(f"bar at {bar[0]},{bar[1]} did not change between {a} and {b}")
    return rows


def presets(r):
    r.shot("before")
    r.click(*STRESS_XY)
    r.await_differ("before", "stress0", ACCEL_READOUT, "Stress sets the acceleration readout")
    r.expect_differ("before", "stress0", VSPEED_READOUT, "Stress sets the vertical speed readout")
    r.await_differ("stress0", "stress1", PANELS[0], "Stress starts the clock")
    r.expect_differ("before", "stress1", START_RECT, "Stress turns Start into Stop")
    r.expect_differ("before", "stress1", AIRSPEED_READOUT, "Stress sets the airspeed readout")
    # Thumbs: acceleration and vertical speed do not move with the clock; Stress puts them at
    # the top and the bottom of their bars, the airspeed thumb near the bottom.
    for bar, good, what in [(ACCEL_BAR, lambda f, l: f <= 25, "acceleration thumb at the top"),
                            (VSPEED_BAR, lambda f, l: l >= 215 - 26, "vertical speed thumb at the bottom"),
                            (AIRSPEED_BAR, lambda f, l: l >= 310 - 40, "airspeed thumb near the bottom")]:
        first, last = bar_rows(r, "before", "stress1", bar)
        r.check(good(first, last), f"{what} (rows {first}..{last} changed)" if good(first, last)
                else f"Stress: not the {what} (rows {first}..{last})")
    r.click(*RESET_XY)
    r.await_differ("stress1", "reset0", ACCEL_READOUT, "Reset sets the acceleration readout")
    r.expect_same("before", "reset0", ACCEL_READOUT, "Reset brings back the start-up acceleration readout")
    r.expect_same("before", "reset0", VSPEED_READOUT, "Reset brings back the start-up vertical speed readout")
    r.expect_differ("stress1", "reset0", AIRSPEED_READOUT, "Reset and Stress airspeed readouts differ")
    r.expect_same("before", "reset0", ACCEL_BAR, "Reset puts the acceleration thumb back")
    r.expect_same("before", "reset0", VSPEED_BAR, "Reset puts the vertical speed thumb back")
    r.await_differ("reset0", "reset1", PANELS[0], "the clock keeps running after Reset")
    r.expect_differ("before", "reset1", START_RECT, "the button still reads Stop")
    # The linear zone tint and the readout window do not depend on the values.
    r.expect_pixel("stress1", 44, 152, TINTED_TAPE, "upper linear zone tint after Stress")
    r.expect_pixel("reset1", 44, 240, TINTED_TAPE, "lower linear zone tint after Reset")
    r.expect_pixel("stress1", 10, 381, BLACK, "band line after Stress")
    r.click(*START_XY)
    r.await_differ("reset1", "stopping", START_RECT, "Start stops the clock after the presets")


def scroll_bar(r, name, bar, area, others):
    """One bar: line up, line down, page up (shaft above the thumb), page down (below it).
    Each step shows in the quantity's readout, or, for the bars whose readouts are hidden, in
    its panel. Paging down after paging up returns the thumb to where the arrows left it, so
    the picture must be the one after the arrows. (Arrows do not always undo each other: the
    start-up -1000 fpm sits at position 103, which means -900 fpm once the bar moves.)"""
    left, top, _, height = bar
    x = left + 12
    r.shot(f"{name}_0")
    r.click(x, top + 6)
    r.await_differ(f"{name}_0", f"{name}_lineup", area, f"{name}: the up arrow changes the value")
    r.click(x, top + height - 7)
    r.await_differ(f"{name}_lineup", f"{name}_linedown", area, f"{name}: the down arrow changes the value")
    r.click(x, top + 30)
    r.await_differ(f"{name}_linedown", f"{name}_pageup", area, f"{name}: the shaft above the thumb pages up")
    r.click(x, top + height - 30)
    r.await_same(f"{name}_linedown", f"{name}_pagedown", area, f"{name}: the shaft below the thumb pages back down")
    for p, panel in enumerate(others):
        r.expect_same(f"{name}_0", f"{name}_pagedown", panel, f"{name}: panel {p} of the other quantities does not change")


def scroll(r):
    # The visible readouts show their bars; the panels show the bars of the hidden ones.
    scroll_bar(r, "acceleration", ACCEL_BAR, ACCEL_READOUT, PANELS[2:])
    scroll_bar(r, "airspeed", AIRSPEED_BAR, PANELS[0], PANELS[2:])
    scroll_bar(r, "vertical_speed", VSPEED_BAR, VSPEED_READOUT, PANELS[:2])
    scroll_bar(r, "altitude", ALTITUDE_BAR, PANELS[2], PANELS[:2])
    # The arrows of the acceleration bar do undo each other: 5 kts/sec is position 75.
    r.expect_same("acceleration_0", "acceleration_linedown", ACCEL_READOUT, "acceleration: the down arrow undoes the up arrow")
    r.expect_differ("airspeed_0", "airspeed_lineup", PANELS[1], "airspeed: the conventional tape follows")
    r.expect_differ("altitude_0", "altitude_lineup", PANELS[3], "altitude: the conventional tape follows")
    # The keyboard moves the bar that has the focus (the last one clicked), the wheel the bar
    # under the pointer.
    accel_x, accel_up_y = ACCEL_BAR[0] + 12, ACCEL_BAR[1] + 6
    vspeed_x, vspeed_y = VSPEED_BAR[0] + 12, VSPEED_BAR[1] + 60
    r.shot("keys_0")
    r.click(accel_x, accel_up_y)
    r.await_differ("keys_0", "keys_lineup", ACCEL_READOUT, "keys: the up arrow gives the acceleration bar the focus")
    r.key("Down")
    r.await_same("keys_0", "keys_down", ACCEL_READOUT, "keys: Down on the focused bar undoes the up arrow")
    r.key("Prior")
    r.await_differ("keys_down", "keys_pageup", ACCEL_READOUT, "keys: Page Up on the focused bar")
    r.key("Next")
    r.await_same("keys_0", "keys_pagedown", ACCEL_READOUT, "keys: Page Down on the focused bar undoes Page Up")
    r.wheel(vspeed_x, vspeed_y, 4)
    r.await_differ("keys_pagedown", "wheel_up", VSPEED_READOUT, "wheel: up over the vertical speed bar")
    r.expect_same("keys_pagedown", "wheel_up", ACCEL_READOUT, "wheel: the focused bar elsewhere stays")
    r.wheel(vspeed_x, vspeed_y, 5)
    r.await_same("keys_pagedown", "wheel_down", VSPEED_READOUT, "wheel: down undoes up")
    r.shot("final")
    r.expect_same("acceleration_0", "final", START_RECT, "scrolling does not start the clock")


def about(r):
    desk = r.desk
    desk.move(r.main, 600, 600)
    r.key("alt+question")
    box = r.await_about("Alt+?")
    r.check(box != r.main, "the About box is a window of its own")
    r.check(not r.exited(), "the program lives on with the About box")
    r.ok(f"the About box: {desk.about_placement(box, r.main)}")
    # It shows something: text and the icon are far darker than its face.
    picture = desk.shot_window(box)
    pictures.save(picture, r.path("about.png"))
    dark = pictures.dark_pixels(picture)
    r.check(dark >= 100, f"the About box shows text ({dark} dark pixels)" if dark >= 100
            else f"the About box looks empty ({dark} dark pixels)")
    # Modal: the main window ignores a click meanwhile.
    (x, y), watched = desk.modal_probe()
    r.shot("modal_before")
    r.click(x, y)
    r.quiet(0.5)
    r.shot("modal_after")
    r.expect_same("modal_before", "modal_after", watched, f"the main window ignores a click at ({x}, {y}) while the About box is open")
    # The click may have given the main window the keyboard (and raised it over the box): the
    # program puts the box back on top with the keyboard.
    if not wait_for(lambda: desk.about_on_top(r.main), 3 * r.slow):
        raise Failure(f"the About box is not back on top after a click on the main window: {desk.windows()}")
    r.ok("the About box is on top after a click on the main window")
    r.key("Escape")
    r.await_about_gone("Escape")
    r.key("alt+slash")
    r.await_about("Alt+/")
    r.key("Return")
    r.await_about_gone("Return (the default OK button)")
    # Its close box (the window manager's close request) closes only the box.
    if desk.can_close_about:
        r.key("alt+question")
        box = r.await_about("Alt+? a second time")
        desk.close_request(box, r.main)
        r.await_about_gone("the close box")
        r.quiet(0.2)
        r.check(not r.exited(), "the About box's close box closes it and nothing else")
    # The main window answers input again once the box is gone.
    r.shot("after_about")
    r.click(*START_XY)
    r.await_differ("after_about", "running", START_RECT, "the main window takes clicks after About")


def close(r):
    r.close_and_expect_exit()


def close_while_running(r, keys=None):
    r.shot("before")
    r.click(*START_XY)
    r.await_differ("before", "running", PANELS[0], "the clock runs")
    r.close_and_expect_exit(keys)


def close_running(r):
    close_while_running(r)


def close_alt_f4(r):
    # Alt+F4 on a control that has the focus (Start, just clicked) closes the window as well.
    close_while_running(r, "alt+F4")


def close_ctrl_q(r):
    # Ctrl+Q, the desktop's key to quit, wherever the keyboard is.
    close_while_running(r, "ctrl+q")


def recording_viewer(r):
    """A viewer in place of the desktop's: xdg-open first on the program's PATH, which writes
    down the file it was given and stays open, as a viewer does."""
    folder = r.path("viewer")
    os.makedirs(folder, exist_ok=True)
    asked = os.path.join(folder, "asked")
    if os.path.exists(asked):
        os.remove(asked)
    tool = os.path.join(folder, "xdg-open")
    with open(tool, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s" "$1" >"{asked}.part" && mv "{asked}.part" "{asked}"\nexec sleep 5\n')
    os.chmod(tool, 0o755)
    r.program_env["PATH"] = f"{folder}:{os.environ.get('PATH', '')}"


def guide_key(r):
    """F1 hands the guide to the viewer, and the window goes on (no box, the clock still answers)."""
    asked = r.path("viewer/asked")
    r.key("F1")
    if not wait_for(lambda: os.path.exists(asked), 3 * r.slow):
        raise Failure("F1 started no viewer")
    given = open(asked).read()
    guide = os.path.join(os.path.realpath(os.path.join(HERE, "..", "..")), "docs", "GUIDE.md")
    if given != guide:
        raise Failure(f"F1 gave the viewer '{given}', not the checkout's guide")
    r.shot("before")
    r.click(*START_XY)
    r.await_differ("before", "running", PANELS[0], "the clock runs while the viewer is open")
    r.ok(f"F1 gave {given} to the viewer; the window goes on")


def await_twin(r, twin, name, what):
    """Screenshots until the screen, cut to the display's precision, equals the headless picture."""
    bits = r.desk.precision()
    want = pictures.reduced(pictures.load(r.path(f"{twin}.png")), bits)
    r.desk.park_for_picture()
    n = [None]

    def same():
        got = pictures.reduced(r.shot(name), bits)
        n[0] = pictures.differing(want, got, WHOLE)
        return n[0] == 0
    if not wait_for(same, 5 * r.slow):
        raise Failure(f"{what}: at depth {r.desk.depth}, {n[0]} pixels of the screen differ from the headless picture")
    r.ok(f"{what} (depth {r.desk.depth})")


TWIN_CLICKS = [(327, 516), (257, 510), (421, 718), (491, 760), (257, 780), (327, 540)]


def twin(r):
    """The same clicks in the headless host must end in the same picture: what the screen
    shows differently was lost between the program's drawing and the display."""
    r.run_twin(r.path("twin_start.png"))
    await_twin(r, "twin_start", "screen_start", "the screen shows the start-up picture as drawn")
    for i, (x, y) in enumerate(TWIN_CLICKS):
        r.click(x, y)
        r.desk.park_for_picture()
        r.await_differ("screen_start" if i == 0 else f"click{i - 1}", f"click{i}", WHOLE, f"the click at ({x}, {y}) acts")
    r.run_twin(r.path("twin_after.png"), *(f"{x},{y}" for x, y in TWIN_CLICKS))
    await_twin(r, "twin_after", "screen_after", "the screen shows the picture after clicks on every bar")


AIRSPEED_UP_XY = (257, 486)


def two_places(r):
    """One click changes the window in places far apart: the airspeed bar's up arrow moves
    both airspeed tapes, top left and bottom left, and the thumb right of the lower one, each
    redrawn in a rectangle of its own. Every changed place must reach the screen (a host
    presenting or damaging only some of what changed shows stale pixels), as the headless
    twin draws it."""
    x, y = AIRSPEED_UP_XY
    r.run_twin(r.path("twin_start.png"))
    await_twin(r, "twin_start", "screen_start", "the screen shows the start-up picture as drawn")
    mark = r.desk.damage_mark()
    r.click(x, y)
    r.desk.park_for_picture()
    r.await_differ("screen_start", "after_top", PANELS[0], "the airspeed arrow moves the non-linear airspeed tape (top left)")
    r.await_differ("screen_start", "after_bottom", PANELS[1], "and the conventional airspeed tape (bottom left)")
    r.expect_same("screen_start", "after_bottom", PANELS[2], "the altitude tape stays")
    r.run_twin(r.path("twin_after.png"), f"{x},{y}")
    await_twin(r, "twin_after", "screen_after", "the screen shows every place the click changed, as drawn")
    # Once every buffer of the window has been shown, a frame brings only what changed: the
    # same click again must reach the screen whole, and what the program damaged must hold
    # every pixel it changed (a compositor may copy only the damage from the new buffer).
    mark = r.desk.damage_mark()
    r.click(x, y)
    r.desk.park_for_picture()
    r.run_twin(r.path("twin_again.png"), f"{x},{y}", f"{x},{y}")
    await_twin(r, "twin_again", "screen_again", "the same click again reaches the screen whole")
    changed = numpy.any(r.picture("twin_after") != r.picture("twin_again"), axis=2)
    missed = r.desk.expect_damage_covers(mark, changed)
    if missed is not None:
        r.check(missed == 0, f"the program damaged every pixel the click changed in one frame ({int(changed.sum())})" if missed == 0
                else f"{missed} of the {int(changed.sum())} pixels the click changed were not damaged with the rest")


def held_keys(r):
    """Keys still held from the program closed before (Alt+F4 held down) do nothing in the
    new one, even once the display repeats them; only keys pressed afterwards act."""
    r.desk.key_down("Alt_L", "F4")
    r.start_program()
    r.quiet(1.5)  # beyond the display's key repeat delay
    r.check(not r.exited(), "Alt+F4 held before the start does not end the program")
    r.check(r.desk.viewable(r.main), "the window is shown with Alt+F4 held from before")
    r.desk.key_up("F4", "Alt_L")
    r.quiet(0.3)
    r.check(not r.exited(), "releasing the keys held from before does not end the program")
    r.close_and_expect_exit("alt+F4")


def key_source_left(r):
    """A key source that has left the seat (a virtual keyboard tool that finished, a keyboard
    unplugged) leaves the keyboard that stays with no keymap for a client that binds it then:
    the seat sends it the focus and the modifiers first. The program starts in that state (no
    output-scale change in between, which would hand out the keymap again), and its keys work
    once the keymap comes with the next key source."""
    r.desk.key_from_passing_source("Shift_L")
    r.start_program()
    r.quiet(0.5)
    r.check(not r.exited(), "the program lives when started after a key source had left")
    r.key("alt+question")
    r.await_about("Alt+? in a program started after a key source had left")
    r.key("Escape")
    r.await_about_gone("Escape")
    r.close_and_expect_exit("alt+F4")


def output_scale(r):
    """An output of scale 2: with no --scale the program draws at the output's scale, sharp
    (its buffer at the output's scale), as the headless twin draws scale 2, and takes clicks
    at their doubled positions."""
    r.desk.set_output_scale(2)
    r.run_twin("--scale", 2, r.path("twin2.png"))
    r.start_program()
    r.expect_client_size(2 * CLIENT[0], 2 * CLIENT[1], "output scale 2")
    r.desk.park()
    want = pictures.load(r.path("twin2.png"))
    # The place of a window on a scaled output is reported to a point or so: the picture is
    # looked for a few pixels around it.
    found = wait_for(lambda: pictures.find(r.desk.shot_around(r.main, 4), want), 5 * r.slow)
    if not found:
        raise Failure("output scale 2: the scale-2 picture as drawn is nowhere near the window's place")
    r.ok(f"output scale 2: the screen shows the scale-2 picture, pixel for pixel (at {found} of the search)")
    r.shots["start"] = r.desk.shot(r.main)
    r.click(2 * START_XY[0], 2 * START_XY[1])
    r.await_differ("start", "running", (0, 0, 2 * PANEL_W, 2 * PANEL_H), "Start clicked at its doubled position runs the clock")
    r.close_and_expect_exit()
    r.desk.set_output_scale(1)


def scale2(r):
    """--scale 2: a client area twice as large each way, the scale-1 picture doubled outside
    the text cells, and Start at its doubled position."""
    w, h = 2 * CLIENT[0], 2 * CLIENT[1]
    r.expect_client_size(w, h, "--scale 2")
    r.run_twin(r.path("one.png"))
    r.run_twin("--text-cells", "000000", r.path("cells_black.png"))
    r.run_twin("--text-cells", "FFFFFF", r.path("cells_white.png"))
    screen = r.shot("start")
    # The text cells are where two scale-1 twins, with text cells filled black and white, differ.
    cells = numpy.any(r.picture("cells_black") != r.picture("cells_white"), axis=2)
    outside = ~pictures.doubled(cells[..., None])[..., 0]
    mismatched = numpy.any(screen != pictures.doubled(r.picture("one")), axis=2) & outside
    n = int(mismatched.sum())
    r.check(n == 0, "outside the text cells the screen is the scale-1 picture doubled" if n == 0
            else f"{n} pixels outside the text cells are not the scale-1 picture doubled")
    r.run_twin("--scale", 2, r.path("twin2.png"))
    r.expect_same("twin2", "start", (0, 0, w, h), "the screen shows the scale-2 picture as drawn")
    r.click(2 * START_XY[0], 2 * START_XY[1])
    r.await_differ("start", "running", (0, 0, 2 * PANEL_W, 2 * PANEL_H), "Start clicked at its doubled position runs the clock")


def gdk_scale(r):
    """GDK_SCALE=2 in the environment, no option: the desktop's scale is honoured."""
    r.expect_client_size(2 * CLIENT[0], 2 * CLIENT[1], "GDK_SCALE=2")


DISPLAY_LOST_ROUNDS = 6


def display_lost(r):
    """The X server goes away under the program (a crash, the end of a remote session): the
    program must not live on invisibly. Where the loss is noticed depends on timing, so the
    round is repeated a few times."""
    for round_ in range(1, DISPLAY_LOST_ROUNDS + 1):
        if round_ > 1:
            r.start_xvfb()
            r.start_program()
        r.stop_xvfb()
        try:
            rc = r.app.wait(5 * r.slow)
        except subprocess.TimeoutExpired:
            raise Failure(f"round {round_}: the program still runs 5 s after its display went away")
        r.app = None
        r.check(0 < rc < 128, f"round {round_}: losing the display ends the program with exit code {rc}" if 0 < rc < 128
                else f"round {round_}: after losing the display the exit code is {rc}, expected a failure code")


def run_failing_start(r, env, what):
    """The program started where it cannot come up: its exit code and its stderr's lines."""
    env = dict(env)
    for name in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    try:
        done = subprocess.run([r.program], env=env, capture_output=True, text=True, timeout=20 * r.slow)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what}: the program did not end within {20 * r.slow} s")
    open(r.path("app.stderr"), "w").write(done.stderr)
    rc = done.returncode
    if rc == 0:
        raise Failure(f"{what}: the program exited with 0")
    if rc < 0:
        raise Failure(f"{what}: the program died of signal {-rc}")
    return rc, done.stderr


def no_display(r):
    """Without a display, or with one that cannot be opened, the program says which, in one
    line of its own on stderr, and fails."""
    for value, expected in [(None, "(DISPLAY is not set)"), (":4242", '":4242"')]:
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        if value:
            env["DISPLAY"] = value
        what = f"DISPLAY {value or 'unset'}"
        rc, stderr = run_failing_start(r, env, what)
        lines = stderr.splitlines()
        if len(lines) != 1:
            raise Failure(f"{what}: {len(lines)} lines on stderr, expected the program's one: {stderr}")
        if not stderr.startswith("orvale: "):
            raise Failure(f"{what}: stderr does not start with the program's name: {stderr}")
        if expected not in stderr:
            raise Failure(f"{what}: the message does not name {expected}: {stderr}")
        r.ok(f"{what}: exit code {rc}, stderr: {stderr.strip()}")


def unsupported_depth(r):
    """A display the program cannot draw on (depth 8: no window surface, no renderer) is a
    failure said on stderr, never a black window."""
    display = r.desk.display_name
    rc, stderr = run_failing_start(r, dict(os.environ, DISPLAY=display), f"at depth {r.desk.depth}")
    if not re.search(rf'^orvale: .*display "{re.escape(display)}"', stderr, re.M):
        raise Failure(f"at depth {r.desk.depth} stderr does not say which display failed: {stderr}")
    r.ok(f"depth {r.desk.depth}: exit code {rc}, stderr: {stderr.splitlines()[0]}")


def refused_connection(r):
    """A display that refuses the first connection and accepts the next: the program comes up."""
    if not r.proxy or not os.access(r.proxy, os.X_OK):
        raise Failure("no refusing display proxy")
    number_file = r.path("proxy_display")
    open(number_file, "w").close()
    shared = r.desk.display_name
    proxy = subprocess.Popen([r.proxy, f"/tmp/.X11-unix/X{shared.lstrip(':')}", number_file],
                             stdin=subprocess.DEVNULL, stdout=open(r.path("proxy.log"), "wb"), stderr=subprocess.STDOUT)
    r.helpers.append(proxy)
    number = wait_for(lambda: open(number_file).readline().strip(), 5)
    if not number.isdigit():
        raise Failure("the proxy gave no display number")
    # The program reaches the display through the proxy; the driver watches it directly.
    r.program_env["DISPLAY"] = f"127.0.0.1:{number}"
    r.start_program()
    r.ok("the program came up through a display that refused its first connection")
    r.close_and_expect_exit()


# --- input lost in the middle of a press ------------------------------------------------------

def thumb_y(r, name, bar):
    """A bar's thumb: the first row of the face colour in the bar's column, below the up arrow."""
    left, top, _, height = bar
    row = pictures.first_row_of(r.picture(name), left + 12, top + 17, height - 34, THUMB_FACE)
    if row is None:
        raise Failure(f"no thumb in the bar at {left},{top} of {name}")
    return top + 17 + row + 4


# Hold a control, lose the window (and the release) meanwhile, bring it back: nothing may go
# on acting on the press, and the next click acts as usual.
#   name, clicks first and where each shows (they give the control the keyboard, so that its
#   focus look is there before too), press ("thumb": the vertical speed thumb), bare pointer move by dy after the
#   return, area that must look as before the press, next click, that click's effect.
LOST_RELEASE_CASES = [
    ("arrow", [], (421, 516), 0, None, (421, 718), ("differ", VSPEED_READOUT)),
    ("thumb", [], "thumb", 60, VSPEED_BAR, (600, 300), ("same", VSPEED_READOUT)),
    ("push_button", [(START_XY, START_RECT)] * 2, START_XY, 0, START_RECT, START_XY, ("differ", PANELS[0])),
]


def lost_release(r):
    desk = r.desk
    for name, first, press, dy, area, next_click, (mode, where) in LOST_RELEASE_CASES:
        for i, (point, shows) in enumerate(first):
            r.shot(f"{name}_first{i}")
            r.click(*point)
            r.await_differ(f"{name}_first{i}", f"{name}_first{i}_done", shows, f"{name}: a click first")
        if first:
            r.await_still(f"{name}_first")
        # A compositor draws the pointer into the pictures: it rests outside the window
        # whenever the pictures compared are taken.
        desk.park_for_picture()
        r.shot(f"{name}_before")
        if press == "thumb":
            press = (421, thumb_y(r, f"{name}_before", VSPEED_BAR))
        x, y = press
        desk.press(r.main, x, y, 1)
        desk.hide(r.main)
        desk.release(1)
        desk.show(r.main)
        r.await_viewable(r.main, "the window is back")
        if not wait_for(lambda: desk.keyboard_settles(r.main), 5 * r.slow):
            raise Failure("the returning window does not get the keyboard")
        if dy:
            desk.move(r.main, x, y + dy)
        desk.park_for_picture()
        r.await_still(f"{name}_back")
        r.quiet(2)
        r.shot(f"{name}_later")
        r.expect_same(f"{name}_back", f"{name}_later", WHOLE, f"{name}: nothing moves for 2 s after the lost release")
        if area:
            r.expect_same(f"{name}_before", f"{name}_later", area, f"{name}: the control looks as before the press")
        r.click(*next_click)
        if mode == "same":
            # Nothing is to change: the picture is taken once the click has had its time.
            r.quiet(0.3)
        r.await_pictures(mode, f"{name}_later", f"{name}_next", where, f"{name}: the next click acts as usual")
        if name == "push_button":  # leave the clock stopped for the next case
            r.click(*START_XY)
            r.await_still(f"{name}_stopped")


# --- the keyboard and the window manager --------------------------------------------------------

def about_keyboard(r):
    """Without a window manager nobody but the program gives the keyboard back when the About
    box closes; keys typed afterwards must still reach the main window."""
    r.key("alt+question")
    r.await_about("Alt+?")
    r.key("Return")
    r.await_about_gone("Return")
    r.key("alt+question")
    r.await_about("Alt+? after the box closed")
    r.key("Escape")
    r.await_about_gone("Escape")
    r.close_and_expect_exit("alt+F4")


def accelerator_focus(r):
    """Once a control has the keyboard the accelerators still open the About box, and the
    control gets the keyboard back when the box closes."""
    r.shot("before")
    r.click(*START_XY)
    r.await_differ("before", "started", START_RECT, "Start takes the keyboard")
    r.click(*START_XY)
    r.await_differ("started", "stopped", START_RECT, "and stops the clock again")
    r.key("alt+slash")
    r.await_about("Alt+/ with the Start button focused")
    r.key("Escape")
    r.await_about_gone("Escape")
    r.await_still("keys_0")
    r.click(327, 516)
    r.await_differ("keys_0", "keys_lineup", ACCEL_READOUT, "the acceleration bar takes a click (and the keyboard)")
    r.key("alt+question")
    r.await_about("Alt+? with a scroll bar focused")
    r.key("Escape")
    r.await_about_gone("Escape")
    r.key("Down")
    r.await_same("keys_0", "keys_down", ACCEL_READOUT, "Down reaches the bar that had the keyboard before the box")


def fixed_window(r):
    """The main window has a fixed size: the window manager is told it offers only moving and
    closing, and where it offers minimising anyway (openbox reads no hint against it), the
    window does not stay minimised. Minimised again and again, since whether the window
    manager has unmapped the window yet when the program sees it minimised varies."""
    desk = r.desk
    hints = desk.property(r.main, "_MOTIF_WM_HINTS") or []
    r.check(hints[:2] == [3, 0x24], f"the main window offers moving and closing only ({hints})")
    if desk.wm == "none":
        return
    actions = desk.property(r.main, "_NET_WM_ALLOWED_ACTIONS") or []
    offered = [a for a in actions if re.search("RESIZE|MAXIMIZE", a)]
    r.check(not offered, f"{desk.wm} offers no resizing or maximising" if not offered
            else f"the window manager offers resizing or maximising: {actions}")
    for round_ in range(1, 13):
        desk.minimize(r.main)
        r.await_viewable(r.main, f"the main window does not stay minimised (time {round_})")
    r.shot("after")
    r.click(*START_XY)
    r.await_differ("after", "running", START_RECT, "the main window takes clicks afterwards")


def modal_dialog(r):
    """The About box is a dialog, transient for the main window and modal to it; minimising it
    leaves nothing open out of sight."""
    desk = r.desk
    r.key("alt+question")
    box = r.await_about("Alt+?")
    r.check("_NET_WM_WINDOW_TYPE_DIALOG" in (desk.property(box, "_NET_WM_WINDOW_TYPE") or []), "the About box is a dialog")
    r.check("_NET_WM_STATE_MODAL" in (desk.property(box, "_NET_WM_STATE") or []), "the About box is modal")
    transient = desk.property(box, "WM_TRANSIENT_FOR") or []
    r.check(transient[:1] == [r.main], f"the About box is transient for the main window ({transient})")
    if desk.wm != "none":
        desk.minimize(box)
        r.await_viewable(box, "the About box does not stay minimised")
        r.await_viewable(r.main, "nor does the main window")
    r.key("Escape")
    r.await_about_gone("Escape")
    r.shot("after")
    r.click(*START_XY)
    r.await_differ("after", "running", START_RECT, "the main window takes clicks after the box")


# --- main ------------------------------------------------------------------------------------

# How each scenario begins: on the set-up's server with the program started ("program"), on
# the server alone ("server"), on an X server of its own with the program ("private", with
# its arguments and environment), or with no server ("none").
SCENARIOS = {
    "startup": ("program", startup), "clock": ("program", clock), "presets": ("program", presets),
    "scroll": ("program", scroll), "about": ("program", about), "close": ("program", close),
    "close_running": ("program", close_running), "close_alt_f4": ("program", close_alt_f4),
    "close_ctrl_q": ("program", close_ctrl_q), "guide_key": ("program", guide_key),
    "twin": ("program", twin), "two_places": ("program", two_places),
    "lost_release": ("program", lost_release), "about_keyboard": ("program", about_keyboard),
    "accelerator_focus": ("program", accelerator_focus), "fixed_window": ("program", fixed_window),
    "modal_dialog": ("program", modal_dialog),
    "held_keys": ("server", held_keys), "output_scale": ("server", output_scale),
    "key_source_left": ("server", key_source_left),
    "unsupported_depth": ("server", unsupported_depth), "refused_connection": ("server", refused_connection),
    "display_lost": ("private", display_lost), "scale2": ("private", scale2), "gdk_scale": ("private", gdk_scale),
    "no_display": ("none", no_display),
}
PRIVATE = {"scale2": ("1600x1700", ["--scale", "2"], {}), "gdk_scale": ("1600x1700", [], {"GDK_SCALE": "2"}),
           "display_lost": ("1024x900", [], {})}


def main(argv):
    if len(argv) < 6:
        sys.exit(__doc__)
    scenario, program, send_close, out, twin_program = argv[1:6]
    server_dir = argv[6] if len(argv) > 6 else ""
    proxy = argv[7] if len(argv) > 7 else ""
    r = Run(scenario, program, send_close, out, twin_program, server_dir, proxy)
    os.makedirs(out, exist_ok=True)
    for old in glob.glob(os.path.join(out, "*.png")) + glob.glob(os.path.join(out, "*.log")):
        os.remove(old)

    def watchdog(signum, frame):
        raise Failure("interrupted (watchdog or signal)")
    signal.signal(signal.SIGALRM, watchdog)
    signal.signal(signal.SIGTERM, watchdog)
    signal.alarm(90 * r.slow)
    try:
        if scenario not in SCENARIOS:
            raise Failure("unknown scenario")
        if not os.access(program, os.X_OK):
            raise Failure(f"no program at {program}")
        kind, body = SCENARIOS[scenario]
        if kind == "private":
            size, r.program_args, r.program_env = PRIVATE[scenario]
            r.start_xvfb(size)
            r.start_program()
        elif kind in ("program", "server"):
            r.use_server()
            if body is guide_key:
                recording_viewer(r)
            if kind == "program":
                r.start_program()
        body(r)
        if kind == "program" and r.app is not None and r.exited():
            raise Failure("the program exited on its own")
    except Failure as e:
        print(f"FAIL [{scenario}]: {e}", file=sys.stderr)
        lines = r.program_stderr()
        if lines:
            print("--- program stderr:", *lines, sep="\n", file=sys.stderr)
        signal.alarm(0)
        r.cleanup()
        return 1
    signal.alarm(0)
    r.cleanup()
    r.log(f"PASS [{scenario}]")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
