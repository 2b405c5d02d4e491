#!/usr/bin/python3
"""Gives a Wayland compositor's seat a pointer and a keyboard and keeps them while running.

A headless compositor has no input device, so its seat offers clients neither: the
compositor's own pointer commands (swaymsg seat - cursor ...) reach nobody, and the keyboard
each wtype brings comes and goes with it, so a client binds its keyboard only as the keys
are already on their way and misses them. This client creates one virtual pointer
(wlr-virtual-pointer-unstable-v1) and one virtual keyboard (virtual-keyboard-unstable-v1)
that never type, says "ready" on stdout, and stays until the compositor goes away or it is
stopped. Standard library only: the wire protocol is a handful of messages.
"""
import os
import socket
import struct
import sys

MANAGER = "zwlr_virtual_pointer_manager_v1"
KEYBOARDS = "zwp_virtual_keyboard_manager_v1"
SEAT = "wl_seat"
KEYMAP = """xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" };
};
"""


def memory_file(data):
    fd = os.memfd_create("keymap")
    os.write(fd, data)
    return fd


def message(sender, opcode, payload=b""):
    return struct.pack("=II", sender, ((8 + len(payload)) << 16) | opcode) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


def read_string(payload, at):
    (length,) = struct.unpack_from("=I", payload, at)
    text = payload[at + 4:at + 4 + length - 1].decode(errors="replace")
    return text, at + 4 + length + (-length % 4)


class Connection:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.buffer = b""

    def send(self, data, fd=None):
        if fd is None:
            self.sock.sendall(data)
        else:
            self.sock.sendmsg([data], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("=i", fd))])

    def events(self):
        """Yields (sender, opcode, payload) until the connection closes."""
        while True:
            while len(self.buffer) >= 8:
                sender, word = struct.unpack_from("=II", self.buffer)
                size = word >> 16
                if size < 8 or len(self.buffer) < size:
                    break
                yield sender, word & 0xFFFF, self.buffer[8:size]
                self.buffer = self.buffer[size:]
            chunk = self.sock.recv(65536)
            if not chunk:
                return
            self.buffer += chunk


def main():
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    path = display if display.startswith("/") else os.path.join(runtime, display)
    try:
        conn = Connection(path)
    except OSError as error:
        sys.exit(f"virtual_input: cannot connect to {path}: {error}")
    registry, sync_done = 2, 3
    conn.send(message(1, 1, struct.pack("=I", registry)) + message(1, 0, struct.pack("=I", sync_done)))
    globals_ = {}
    events = conn.events()
    for sender, opcode, payload in events:
        if sender == registry and opcode == 0:
            name, = struct.unpack_from("=I", payload)
            interface, _ = read_string(payload, 4)
            globals_.setdefault(interface, name)
        elif sender == 1 and opcode == 0:  # wl_display.error
            sys.exit(f"virtual_input: protocol error: {read_string(payload, 8)[0]}")
        elif sender == sync_done and opcode == 0:
            break
    for interface in (MANAGER, KEYBOARDS, SEAT):
        if interface not in globals_:
            sys.exit(f"virtual_input: the compositor offers no {interface}")

    def bind(interface, new_id):
        return message(registry, 0, struct.pack("=I", globals_[interface]) + string(interface)
                       + struct.pack("=II", 1, new_id))

    # New ids are taken in order, as the protocol requires.
    seat, manager_id, keyboards_id, pointer_id, keyboard_id, sync_two = 4, 5, 6, 7, 8, 9
    conn.send(bind(SEAT, seat) + bind(MANAGER, manager_id) + bind(KEYBOARDS, keyboards_id)
              + message(manager_id, 0, struct.pack("=II", 0, pointer_id))
              + message(keyboards_id, 0, struct.pack("=II", seat, keyboard_id)))
    # A keyboard without a keymap is one no client can read (SDL 2.26 crashes on it): the
    # US layout, compiled by the compositor from the system's keyboard data.
    keymap = memory_file(KEYMAP.encode() + b"\0")
    conn.send(message(keyboard_id, 0, struct.pack("=II", 1, os.fstat(keymap).st_size)), fd=keymap)
    os.close(keymap)
    conn.send(message(1, 0, struct.pack("=I", sync_two)))
    for sender, opcode, payload in events:
        if sender == 1 and opcode == 0:
            sys.exit(f"virtual_input: protocol error: {read_string(payload, 8)[0]}")
        if sender == sync_two and opcode == 0:
            break
    print("ready", flush=True)
    for _ in events:  # until the compositor closes the connection
        pass


if __name__ == "__main__":
    main()
