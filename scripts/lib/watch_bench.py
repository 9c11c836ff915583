#!/usr/bin/env python3
"""Times a round of `quendarix-cli watch --once` for bench/REPORT.md: the simulator qvdsim
(pacing on) serves its sample memory on a pseudo-terminal; the device "appears" when a link
to it is made (QR_WATCH_EVENTS=folder), and the round runs from then to the program's end:
status, download at 115200 bps, archive, flight book, every flight saved and signed. The goal
is the time the line needs for the memory plus 5 s. Each run starts from empty folders, so
that every flight is written."""
import argparse
import datetime
import os
import statistics
import subprocess
import tempfile
import time

from report_section import write_section

BEGIN = "<!-- watch begin -->"
END = "<!-- watch end -->"
SPEED = 115200
BITS_PER_BYTE = 10  # start bit, 8 data bits, stop bit
MARGIN_S = 5.0


def one_round(cli, qvdsim, memory):
    with tempfile.TemporaryDirectory(prefix="qr-watch-bench-") as root:
        env = dict(os.environ, XDG_CONFIG_HOME=f"{root}/config", XDG_DATA_HOME=f"{root}/data",
                   XDG_CACHE_HOME=f"{root}/cache", XDG_RUNTIME_DIR=f"{root}/run", HOME=root,
                   QR_WATCH_EVENTS="folder", LANG="C.UTF-8",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus")
        for folder in ("config/QuendarixReader", "run", "out", "dev"):
            os.makedirs(f"{root}/{folder}")
        ini = f"{root}/config/QuendarixReader/QuendarixReader.ini"
        with open(ini, "w") as f:
            f.write(f"[IGC]\nPFAD={root}/out/\nSITE=Hochalm\nCOMPID=HaMu\n")
        sim = subprocess.Popen([qvdsim, "--memory", memory, "--settings", ini, "--com", "1"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
        try:
            device = sim.stdout.readline().strip()
            link = f"{root}/dev/logger"
            watch = subprocess.Popen([cli, "watch", "--port", link, "--speed", str(SPEED),
                                      "--once"], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=env)
            time.sleep(1.0)  # the watcher is waiting
            start = time.monotonic()
            os.symlink(device, link)
            out, err = watch.communicate(timeout=600)
            elapsed = time.monotonic() - start
        finally:
            sim.stdin.close()
            sim.terminate()
            sim.wait()
        summary = [l for l in err.splitlines() if l.startswith("watch: ")]
        return elapsed, watch.returncode, summary[-1] if summary else "", out.count(".igc\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("cli", "qvdsim", "memory", "report", "commit", "build"):
        parser.add_argument(f"--{name}", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    size = os.path.getsize(args.memory)
    line_s = size * BITS_PER_BYTE / SPEED
    load_start = open("/proc/loadavg").read().split()[:3]
    runs = [one_round(args.cli, args.qvdsim, args.memory) for _ in range(args.runs)]
    load_end = open("/proc/loadavg").read().split()[:3]
    for elapsed, status, summary, files in runs:
        print(f"round {elapsed:.2f} s, status {status}, {files} files: {summary}")
    times = [r[0] for r in runs]
    goal = line_s + MARGIN_S
    median = statistics.median(times)
    ok = all(r[1] == 0 for r in runs) and median <= goal
    stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    lines = [
        "## A round of `watch`",
        "",
        f"Written by `scripts/bench-watch` on {stamp} (commit {args.commit}); {args.build} "
        f"build; load average {' '.join(load_start)} at the start, {' '.join(load_end)} at "
        f"the end. `quendarix-cli watch --once --speed {SPEED}` against `qvdsim` (pacing on) "
        f"with its sample memory; the device appears as a link to the simulator's "
        f"pseudo-terminal (`QR_WATCH_EVENTS=folder`), and the round is timed from the link's "
        f"making to the program's end: the wait for the event, the status, the download, the "
        f"archive, the flight book, every flight saved and signed. {args.runs} runs, each "
        f"from empty folders.",
        "",
        "| | Measured | Goal | Result |",
        "|---|---|---|---|",
        f"| Round after the device appears (median; fastest {min(times):.2f} s, slowest "
        f"{max(times):.2f} s) | {median:.2f} s | line time {line_s:.2f} s + {MARGIN_S:.0f} s "
        f"= {goal:.2f} s | **{'PASS' if ok else 'FAIL'}** |",
        "",
        f"The memory: {size:,} bytes. The round's report: \"{runs[-1][2][len('watch: '):]}\"; "
        f"{runs[-1][3]} files written.",
    ]
    write_section(args.report, BEGIN, END, lines)
    print(f"wrote {args.report}")
    return 0 if ok else 1


if __name__ == "__main__":
    raise SystemExit(main())
