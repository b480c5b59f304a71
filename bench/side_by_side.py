#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times several commands side by side: in rounds, each round running every command once in turn
(A B C A B C ...), each run on a warm page cache, and reports per command the median wall time of
the whole process (start to exit) and its largest peak resident set.

usage: side_by_side.py --rounds N --warm DIR --out DIR [--busy N] NAME=COMMAND [NAME=COMMAND ...]

COMMAND is split like a shell would split it (no expansion). Prints one line per command:
    NAME median_seconds peak_mb median_cpu_seconds all_seconds_comma_separated
(CPU time is user plus system time of the process and its threads.) With --busy N, every round runs
with N other processes that each keep one processor busy hashing zeros, as on a busy machine.
A command that fails ends the whole measurement with its output on stderr.

On a shared machine a round waits (at most 20 s) until the processors are mostly idle, so that a
burst of someone else's work does not land in one command's figures only.
"""
import argparse
import os
import resource
import shlex
import statistics
import subprocess
import sys
import time


def warm(folder):
    # Every top-level file read once: this machine drops page cache that stays idle for a minute.
    with os.scandir(folder) as items:
        for item in items:
            try:
                if item.is_file(follow_symlinks=False):
                    with open(item.path, "rb", buffering=0) as f:
                        while f.read(1 << 22):
                            pass
            except OSError:
                pass


def busy_fraction(interval=0.3):
    def sample():
        with open("/proc/stat") as f:
            fields = [int(x) for x in f.readline().split()[1:]]
        idle = fields[3] + fields[4]
        return idle, sum(fields)

    idle0, total0 = sample()
    time.sleep(interval)
    idle1, total1 = sample()
    return 1 - (idle1 - idle0) / max(1, total1 - total0)


def wait_for_quiet(limit=20.0, threshold=0.25):
    end = time.monotonic() + limit
    while time.monotonic() < end and busy_fraction() > threshold:
        pass


def run(name, argv, out_dir):
    # Peak memory of this one child: wait4 reports the child's own maximum resident set.
    with open(os.path.join(out_dir, name + ".out"), "wb") as out:
        start = time.monotonic()
        child = subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        with open(os.path.join(out_dir, name + ".out"), "rb") as f:
            sys.stderr.write(f"side_by_side: {name} failed (exit {code}):\n")
            sys.stderr.write(f.read()[-2000:].decode(errors="replace"))
        sys.exit(1)
    return wall, usage.ru_maxrss / 1024, usage.ru_utime + usage.ru_stime


def start_busy(count):
    return [subprocess.Popen(["sha256sum", "/dev/zero"], stdout=subprocess.DEVNULL) for _ in range(count)]


def stop_busy(workers):
    for worker in workers:
        worker.kill()
    for worker in workers:
        worker.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--warm", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--busy", type=int, default=0)
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()
    commands = []
    for spec in args.commands:
        name, _, command = spec.partition("=")
        commands.append((name, shlex.split(command)))
    walls = {name: [] for name, _ in commands}
    peaks = {name: 0.0 for name, _ in commands}
    cpus = {name: [] for name, _ in commands}
    for _ in range(args.rounds):
        wait_for_quiet()
        busy = start_busy(args.busy)
        try:
            for name, argv in commands:
                warm(args.warm)
                wall, peak, cpu = run(name, argv, args.out)
                walls[name].append(wall)
                peaks[name] = max(peaks[name], peak)
                cpus[name].append(cpu)
        finally:
            stop_busy(busy)
    for name, _ in commands:
        print(f"{name} {statistics.median(walls[name]):.3f} {peaks[name]:.0f} {statistics.median(cpus[name]):.3f} "
              + ",".join(f"{w:.3f}" for w in walls[name]))


if __name__ == "__main__":
    main()
