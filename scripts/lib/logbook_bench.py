#!/usr/bin/env python3
"""The flight book's benchmark: writes its section of bench/REPORT.md between its markers,
leaving the other sections as they are.

1. 1,000 IGC files made from the reference scorer's test flights (logbook_flights.py: each
   copy moved in time, so every file is a flight of its own). `cat` of the folder (page cache
   warm) against `quendarix-cli log import --no-scores` of it into a new book, both timed as
   whole processes (wall and processor time), median of several runs.
2. The score worker (every core) over those 1,000 flights against the reference scorer
   igc-xc-score timed once per distinct original flight, XContest and FFVL each.
3. A book of 10,000 flights (the 1,000 and copies of them moved in time): the work of
   `log list` and `log stats` (query and table, in one process, median), and the whole
   commands as processes for comparison.
"""
import argparse
import datetime
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_section import write_section  # noqa: E402
import xc_bench  # noqa: E402  the reference scorer as its benchmark runs it; the report

BEGIN = "<!-- logbook begin -->"
END = "<!-- logbook end -->"
FLIGHTS = 1000
BIG_BOOK = 10000


def timed(command, **kwargs):
    """Wall and processor seconds (the child's user and system time) of one process."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kwargs)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]} failed ({done.returncode}): {done.stderr.decode()}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def median_of(runs):
    return statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)


def pressure():
    try:
        line = open("/proc/pressure/cpu").readline().split()
        return line[2].split("=")[1]  # avg60 of "some"
    except OSError:
        return "?"


def fields(line):
    parts = line.split()
    return {parts[i]: parts[i + 1] for i in range(0, len(parts) - 1, 2)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--bench", required=True, help="bench_logbook")
    ap.add_argument("--package", required=True, help="the igc-xc-score package folder")
    ap.add_argument("--report", required=True)
    ap.add_argument("--commit", default="")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    originals = sorted(f for f in os.listdir(os.path.join(args.package, "test"))
                       if f.endswith(".igc"))
    load_start = open("/proc/loadavg").read().split()[:3]
    pressure_start = pressure()

    with tempfile.TemporaryDirectory(prefix="qr-logbook-bench-") as tmp:
        folder = os.path.join(tmp, "flights")
        subprocess.run([sys.executable, os.path.join(here, "logbook_flights.py"),
                        os.path.join(args.package, "test"), folder, str(FLIGHTS)], check=True)
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
        size = sum(os.path.getsize(f) for f in files)
        print(f"{len(files)} files, {size / 1e6:.0f} MB", flush=True)

        # 1. cat against the import, the page cache warm for both.
        cat = ["sh", "-c", f"cat '{folder}'/* >/dev/null"]
        for _ in range(2):
            timed(cat)
        imports = []
        cats = []
        book = None
        for run in range(args.runs):
            cats.append(timed(cat))
            book = os.path.join(tmp, f"book{run}.sqlite")
            imports.append(timed([args.cli, "--logbook", book, "log", "import", "--no-scores",
                                  folder]))
            print(f"run {run}: cat {cats[-1][0]:.2f} s, import {imports[-1][0]:.2f} s "
                  f"(processor {imports[-1][1]:.2f} s)", flush=True)
            if run + 1 < args.runs:
                for suffix in ("", "-wal", "-shm"):
                    if os.path.exists(book + suffix):
                        os.remove(book + suffix)
        again = timed([args.cli, "--logbook", book, "log", "import", "--no-scores", folder])
        cat_wall, cat_cpu = median_of(cats)
        import_wall, import_cpu = median_of(imports)
        book_size = os.path.getsize(book)
        # How fast this disk makes data durable: the import writes every byte twice (the
        # write-ahead log, then the book) and syncs both.
        sync = timed(["dd", "if=/dev/zero", f"of={os.path.join(tmp, 'sync')}", "bs=1M",
                      "count=256", "conv=fsync"])[0]
        disk_mb_s = 256 * 1.048576 / sync

        # 2. The score worker against the reference, once per distinct flight and rules.
        scored = fields(subprocess.run([args.bench, "score", book], check=True,
                                       capture_output=True, text=True).stdout)
        ours_wall = float(scored["wall"])
        print(f"score worker: {ours_wall:.1f} s for {scored['flights']} flights", flush=True)
        reference = 0.0
        failed = 0
        for name in originals:
            for rules in ("XContest", "FFVL"):
                wall, kind, _, _ = xc_bench.run_reference(
                    args.package, os.path.join(args.package, "test", name), rules,
                    os.path.join(tmp, "ref.json"))
                reference += wall
                failed += kind == "failed"
        print(f"reference: {reference:.1f} s for {len(originals)} flights", flush=True)
        ours_per_flight = ours_wall / int(scored["flights"])
        reference_per_flight = reference / len(originals)
        score_ratio = ours_per_flight / reference_per_flight

        # 3. A book of 10,000 flights.
        big = os.path.join(tmp, "big.sqlite")
        shutil.copy(book, big)
        subprocess.run([args.bench, "grow", big, str(BIG_BOOK)], check=True,
                       stdout=subprocess.DEVNULL)
        work = fields(subprocess.run([args.bench, "queries", big, "31"], check=True,
                                     capture_output=True, text=True).stdout)
        list_runs = [timed([args.cli, "--logbook", big, "log", "list"]) for _ in range(5)]
        stats_runs = [timed([args.cli, "--logbook", big, "log", "stats"]) for _ in range(5)]
        version = [timed([args.cli, "--version"]) for _ in range(5)]

    load_end = open("/proc/loadavg").read().split()[:3]
    pressure_end = pressure()
    import_ratio = import_wall / cat_wall
    verdict = lambda ok: "**PASS**" if ok else "**FAIL**"
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    list_ms, list_cpu = float(work["list_ms"]), float(work["list_cpu_ms"])
    stats_ms, stats_cpu = float(work["stats_ms"]), float(work["stats_cpu_ms"])
    out = ["## The flight book", "",
           f"Written by `scripts/bench-logbook` on {now}"
           + (f" (commit {args.commit})" if args.commit else "")
           + f"; {os.cpu_count()} cores; load average {' '.join(load_start)} at the start, "
           f"{' '.join(load_end)} at the end; processor pressure (share of time some task "
           f"waited for a core, last minute) {pressure_start} % and {pressure_end} %. Release "
           "build. Wall times are of whole processes; processor time is user plus system "
           f"time. Medians of {args.runs} runs where not said otherwise.", "",
           "| | Measured | Goal | Result |", "|---|---|---|---|",
           f"| Import of {FLIGHTS:,} IGC files ({size / 1e6:.0f} MB) without scores, against "
           f"`cat` of the folder | {import_wall:.2f} s / {cat_wall:.2f} s = {import_ratio:.1f}× "
           f"| at most 3× | {verdict(import_ratio <= 3)} |",
           f"| The same in processor time | {import_cpu:.2f} s / {cat_cpu:.2f} s "
           f"= {import_cpu / cat_cpu:.1f}× | | |",
           f"| Scores by the worker ({os.cpu_count()} cores), per flight, against the reference "
           f"per distinct flight (XContest and FFVL) | {ours_per_flight * 1000:.1f} ms / "
           f"{reference_per_flight * 1000:.0f} ms = {score_ratio:.4f} | at most 0.05 "
           f"| {verdict(score_ratio <= 1 / 20)} |",
           f"| `log list` on {BIG_BOOK:,} flights: processor time of its work (query and "
           f"table) | {list_cpu:.1f} ms (wall {list_ms:.1f} ms) | under 50 ms "
           f"| {verdict(list_cpu < 50)} |",
           f"| `log stats` on {BIG_BOOK:,} flights: processor time of its work | "
           f"{stats_cpu:.1f} ms (wall {stats_ms:.1f} ms) | under 10 ms "
           f"| {verdict(stats_cpu < 10)} |", "",
           "The work of `log list` and `log stats` is judged by its processor time: on a shared "
           "machine the wall time also counts the time the process waited for a core.", "",
           "Further figures of the same run:", "",
           f"- The import again (every flight already there): {again[0]:.2f} s "
           f"({again[0] / cat_wall:.1f}× `cat`).",
           f"- The book after the import: {book_size / 1e6:.0f} MB. This disk makes data "
           f"durable at {disk_mb_s:.0f} MB/s (`dd conv=fsync`); the import writes each byte "
           "twice (write-ahead log, then the book at the checkpoints) and syncs both.",
           f"- Score worker: {ours_wall:.1f} s wall, {float(scored['cpu']):.1f} s processor for "
           f"{scored['flights']} flights; the reference {reference:.1f} s for "
           f"{len(originals)} flights × 2 rules" + (f" ({failed} runs failed)" if failed else "")
           + ".",
           f"- The whole commands as processes on {BIG_BOOK:,} flights (start-up included; "
           f"`--version` alone takes {median_of(version)[0] * 1000:.0f} ms): `log list` "
           f"{median_of(list_runs)[0] * 1000:.0f} ms, `log stats` "
           f"{median_of(stats_runs)[0] * 1000:.0f} ms (median of 5).",
           ]
    write_section(args.report, BEGIN, END, out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
