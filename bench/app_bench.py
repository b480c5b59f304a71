#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the real application on one folder, side by side with scan-bench on the same folder.

usage: app_bench.py --build DIR --folder DIR [--rounds N] [--settle SECONDS] [--work DIR]

Each round, with a warm page cache before every run, in turn:
  fresh    the app with a new account (private HOME and XDG folders, the folder remembered, no library)
  first    scan-bench FOLDER
  cached   the app again on the account the fresh run left (its library holds the folder's cache)
  rescan   scan-bench --previous ENTRIES --samples-in KEYS FOLDER (the entries and sample keys of an
           earlier scan, as the library holds them)
The app runs offscreen with TARNWICK_MILESTONES set, which makes it write the moments it reaches to
stderr; times count from spawning the process. After "Up to date" the app is left alone for SETTLE
seconds, then its resident set (at rest) and its peak are read from /proc and it is ended.

Prints one line per figure, "NAME median all-values-comma-separated", then nothing else:
  fresh_rows fresh_uptodate fresh_rss fresh_peak cached_rows cached_uptodate cached_rss cached_peak
  first rescan first_peak rescan_peak
(seconds and MB).
"""
import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from side_by_side import warm, wait_for_quiet  # noqa: E402


def make_account(root, folder):
    home = tempfile.mkdtemp(prefix="account-", dir=root)
    for sub in (".config/Tarnwick", ".local/share", ".cache", "runtime"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "runtime"), 0o700)
    # The remembered folder, as the app's settings store it (a byte array value).
    with open(os.path.join(home, ".config/Tarnwick/Tarnwick.conf"), "w") as f:
        f.write("[General]\ntarnwick.watched-bookmark=@ByteArray(%s)\n" % folder)
    return home


def app_environment(home):
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
        "QT_QPA_PLATFORM": "offscreen",
        "TARNWICK_MILESTONES": "1",
        "LC_ALL": "C.UTF-8",
    })
    return env


def memory_mb(pid):
    figures = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                figures[key] = int(value.split()[0]) / 1024
    return figures["VmRSS"], figures["VmHWM"]


def record_app_run(figures, account, run):
    """Files one app run's moments and memory under the account's names ("fresh" or "cached")."""
    for name, value in zip(("rows", "uptodate", "rss", "peak"), run):
        figures[f"{account}_{name}"].append(value)


def run_app(binary, home, settle, timeout=300):
    """Gives (seconds to first rows, seconds to "Up to date", RSS at rest MB, peak MB)."""
    start = time.monotonic()
    child = subprocess.Popen([binary], env=app_environment(home), stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    moments = {}
    buffered = b""
    try:
        # The first rows may be painted only after "Up to date" (a first scan shows its rows then).
        while "uptodate" not in moments or "rows" not in moments:
            left = start + timeout - time.monotonic()
            if left <= 0:
                raise RuntimeError("the app did not report Up to date in time")
            ready, _, _ = select.select([child.stderr], [], [], left)
            if not ready:
                continue
            chunk = os.read(child.stderr.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the app ended early: " + buffered.decode(errors="replace")[-2000:])
            buffered += chunk
            *lines, buffered = buffered.split(b"\n")
            for line in lines:
                parts = line.decode(errors="replace").split()
                if len(parts) == 3 and parts[0] == "milestone":
                    moments.setdefault(parts[1], float(parts[2]) - start)
        time.sleep(settle)
        rss, peak = memory_mb(child.pid)
    finally:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
    return moments.get("rows", float("nan")), moments["uptodate"], rss, peak


def run_command(argv):
    start = time.monotonic()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.stderr.write(child.stderr.read().decode(errors="replace"))
        raise RuntimeError(f"{argv[0]} failed")
    return wall, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--work")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    binary = os.path.join(args.build, "tarnwick")
    scan_bench = os.path.join(args.build, "bench", "scan-bench")
    root = tempfile.mkdtemp(prefix="app-bench-", dir=args.work)
    figures = {name: [] for name in ("fresh_rows", "fresh_uptodate", "fresh_rss", "fresh_peak", "cached_rows",
                                     "cached_uptodate", "cached_rss", "cached_peak", "first", "rescan",
                                     "first_peak", "rescan_peak")}
    try:
        entries = os.path.join(root, "entries.json")
        samples = os.path.join(root, "samples.bin")
        warm(folder)
        run_command([scan_bench, "--out", entries, "--samples-out", samples, folder])
        for _ in range(args.rounds):
            wait_for_quiet()
            home = make_account(root, folder)
            warm(folder)
            record_app_run(figures, "fresh", run_app(binary, home, args.settle))
            warm(folder)
            wall, peak = run_command([scan_bench, folder])
            figures["first"].append(wall)
            figures["first_peak"].append(peak)
            warm(folder)
            record_app_run(figures, "cached", run_app(binary, home, args.settle))
            warm(folder)
            wall, peak = run_command([scan_bench, "--previous", entries, "--samples-in", samples, folder])
            figures["rescan"].append(wall)
            figures["rescan_peak"].append(peak)
            shutil.rmtree(home, ignore_errors=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for name, values in figures.items():
        # Peaks are the largest seen, times and resting memory the medians.
        middle = max(values) if name.endswith("_peak") else statistics.median(values)
        print(f"{name} {middle:.3f} " + ",".join(f"{v:.3f}" for v in values))


if __name__ == "__main__":
    main()
