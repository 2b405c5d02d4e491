#!/usr/bin/python3
"""Flies FlightGear's c172p through its property server (fgfs --telnet=PORT) for the samples:

    fly.py PORT takeoff-climb    engine start, take-off roll, rotation at 55 kt, climb at 75 kt
    fly.py PORT descent          power off, a glide at 120 kt from where the flight started

A few simple loops hold the pitch (speed by pitch), the wings level and the heading, as a
pilot on the controls would; fgfs records what the flight model flies meanwhile
(--generic=file,out,10,FILE,orvale).
"""
import socket
import sys
import time

READ = ["/sim/time/elapsed-sec", "/velocities/airspeed-kt", "/orientation/pitch-deg", "/orientation/roll-deg",
        "/orientation/heading-deg", "/position/altitude-agl-ft", "/position/altitude-ft", "/engines/engine/running"]


class Props:
    def __init__(self, port):
        for _ in range(600):
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
                break
            except OSError:
                time.sleep(0.5)
        else:
            sys.exit("no property server on port %d" % port)
        self.sock.settimeout(180)  # the server answers once the simulation runs
        self.buffer, self.port = b"", port
        self.sock.sendall(b"data\r\n")

    def run(self, script):
        """Runs Nasal through a connection of its own (in data mode the answer would mix in)."""
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=10)
        sock.sendall(("run nasal script=%s\r\n" % script).encode())
        answer = b""
        while b"completed" not in answer and b"failed" not in answer:
            chunk = sock.recv(4096)
            if not chunk:
                break
            answer += chunk
        sock.close()
        return b"completed" in answer

    def set(self, **values):
        """controls__gear__brake_parking=0 sets /controls/gear/brake-parking."""
        for path, value in values.items():
            self.sock.sendall(("set /%s %s\r\n" % (path.replace("__", "/").replace("_", "-"), value)).encode())

    def get(self, paths):
        self.sock.sendall("".join("get %s\r\n" % p for p in paths).encode())
        lines = []
        while len(lines) < len(paths):
            while b"\r\n" not in self.buffer:
                self.buffer += self.sock.recv(4096)
            line, self.buffer = self.buffer.split(b"\r\n", 1)
            lines.append(line.decode())
        return lines

    def state(self):
        v = self.get(READ)
        number = lambda s: float(s) if s not in ("", "false", "true") else float(s == "true")
        return dict(zip(["time", "ias", "pitch", "roll", "heading", "agl", "altitude", "running"], map(number, v)))


def clamp(x, low, high):
    return max(low, min(high, x))


def angle(a):
    return (a + 180) % 360 - 180


class Pilot:
    """Pitch by elevator (proportional, integral and rate), roll by aileron, heading by roll."""

    def __init__(self, props, heading):
        self.props, self.heading = props, heading
        self.integral, self.last_pitch, self.last_heading = 0.0, None, None

    def fly(self, s, pitch_target, airborne, dt):
        """pitch_target None: elevator neutral (the take-off roll)."""
        pitch_error = 0.0 if pitch_target is None else pitch_target - s["pitch"]
        rate = 0.0 if self.last_pitch is None else (s["pitch"] - self.last_pitch) / dt
        self.last_pitch = s["pitch"]
        self.integral = clamp(self.integral + 0.004 * pitch_error * dt, -0.3, 0.3)
        elevator = 0.0 if pitch_target is None else clamp(-(0.03 * pitch_error + self.integral - 0.01 * rate), -0.5, 0.5)
        heading_error = angle(self.heading - s["heading"])
        roll_target = clamp(1.0 * heading_error, -10, 10) if airborne else 0.0
        aileron = clamp(0.02 * (roll_target - s["roll"]), -0.3, 0.3)
        yaw_rate = 0.0 if self.last_heading is None else angle(s["heading"] - self.last_heading) / dt
        self.last_heading = s["heading"]
        rudder = 0.0 if airborne else clamp(0.03 * heading_error - 0.03 * yaw_rate, -0.6, 0.6)
        self.props.set(controls__flight__elevator="%.4f" % elevator, controls__flight__aileron="%.4f" % aileron,
                       controls__flight__rudder="%.4f" % rudder)


def wait_for_simulation(props):
    while props.state()["time"] <= 0:
        time.sleep(0.2)
    time.sleep(2)  # the aircraft settles on its gear or in the air


def start_engine(props):
    """The c172p's own autostart (pre-flight items, switches, mixture, primer, starter), tried
    again until the engine keeps running at idle."""
    for _ in range(5):
        if not props.run("c172p.autostart(0)"):
            sys.exit("the c172p's autostart did not run")
        time.sleep(12)
        if props.state()["running"]:
            return
    sys.exit("the engine did not start")


def takeoff_climb(props):
    wait_for_simulation(props)
    start_engine(props)
    s = props.state()
    pilot = Pilot(props, s["heading"])
    props.set(controls__gear__brake_parking=0, controls__flight__flaps=0, controls__engines__current_engine__throttle=1)
    airborne, rotated, end = False, False, time.time() + 150
    last = time.time()
    while time.time() < end:
        time.sleep(0.05)
        now = time.time()
        s = props.state()
        rotated = rotated or s["ias"] > 55
        airborne = airborne or s["agl"] > 20
        pitch = clamp(8 + 0.5 * (s["ias"] - 75), 3, 12) if rotated else None
        pilot.fly(s, pitch, airborne, max(now - last, 0.01))
        props.set(controls__engines__current_engine__throttle=1)
        last = now
        if s["agl"] > 1500:
            break


def descent(props):
    wait_for_simulation(props)
    s = props.state()
    pilot = Pilot(props, s["heading"])
    props.set(controls__engines__current_engine__throttle=0, controls__engines__current_engine__mixture=1)
    start_altitude, end = s["altitude"], time.time() + 240
    last = time.time()
    while time.time() < end:
        time.sleep(0.05)
        now = time.time()
        s = props.state()
        pitch = clamp(-3 + 0.3 * (s["ias"] - 115), -8, 3)
        pilot.fly(s, pitch, True, max(now - last, 0.01))
        last = now
        if s["altitude"] < start_altitude - 2600:
            break


if __name__ == "__main__":
    flight = {"takeoff-climb": takeoff_climb, "descent": descent}[sys.argv[2]]
    flight(Props(int(sys.argv[1])))
