#!/usr/bin/python3
"""Sends a made-up flight to a running orvale, as FlightGear's generic protocol sends it:
one line a datagram, at a steady rate, on absolute deadlines.

    tools/send_flight.py [--host 127.0.0.1] [--port 5500] [--rate 60] [--seconds 10]
"""
import argparse
import socket
import sys
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=5500)
    parser.add_argument("--rate", type=float, default=60.0, help="datagrams a second")
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    if args.rate <= 0 or args.seconds < 0:
        parser.error("the rate must be positive and the duration not negative")
    family = socket.AF_INET6 if ":" in args.host else socket.AF_INET
    sender = socket.socket(family, socket.SOCK_DGRAM)
    period = 1.0 / args.rate
    start = time.monotonic()
    count = int(args.seconds * args.rate)
    for i in range(count):
        t = 1.0 + i * period
        line = "%.3f,%.2f,%.1f,%.1f,%.2f,%.1f,%.1f\n" % (
            t, 120 + 5 * (t % 20), 5000 - 8.33 * t, -500, 120, 5000 - 8.33 * t, -500)
        try:
            sender.sendto(line.encode(), (args.host, args.port))
        except OSError as error:  # nobody listening yet: the datagram is lost, as over a network
            if i == 0:
                print("send_flight.py: %s" % error, file=sys.stderr)
        delay = start + (i + 1) * period - time.monotonic()
        if delay > 0:
            time.sleep(delay)
    return 0


if __name__ == "__main__":
    sys.exit(main())
