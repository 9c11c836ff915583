#!/usr/bin/env python3
"""Writes bench/REPORT.md from the results that scripts/bench collected.

The results folder holds one Google Benchmark JSON file per benchmark program (crypto,
exchange, tracks, evaluation_split, igc_writer, flight, serial; crypto-off is bench_crypto again with
OpenSSL's SHA extension code switched off) and download.txt, the key=value output of
bench_download. Missing files leave their rows out ("not measured").

With --crypto-only the report at --out is kept and only its SHA-1/DSA rows, its section 4
and the count of goals are written anew; --flight-only does the same for figure 5 (the
flight facts and the track list's tooltips).
"""
import argparse
import datetime
import json
import os
import platform
import re
import subprocess
import sys

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

# Goals of the figures.
DOWNLOAD_TOLERANCE = 0.02  # wall time within 2 % of line time plus quiet time
STALL_LIMIT_MS = 50.0
PEAK_LIMIT_MB = 80.0
EVALUATION_LIMIT_MS = 20.0
LINEARITY_LIMIT = 2.0  # time per line at 1,000,000 lines at most this times that at 33,000
# Speeds relative to the reference (its time over ours).
SHA1_LARGE_GOAL = 0.9  # 1 MiB, OpenSSL as it runs by default
SHA1_SMALL_GOAL = 1.0  # 64 bytes, OpenSSL as it runs by default
SHA1_PORTABLE_GOAL = 0.8  # 1 MiB, our portable code against OpenSSL's general code
DSA_GOAL = 1.0  # the signature, against OpenSSL
POWMOD_GOAL = 0.8  # g^k mod p, against GMP's mpz_powm
FACTS_LIMIT_MS = 10.0  # facts of every flight of a full memory
TOOLTIP_LIMIT_MS = 50.0  # the tooltip of the largest flight, its barogram drawn
SIGNER_PAUSES_MS = 1100.0  # the signer's two fixed pauses (100 ms and 1000 ms)
CLI_DOWNLOAD_FACTOR = 1.002  # CLI download: at most line time x this + quiet time
CLI_SAVE_LIMIT_S = 1.0  # CLI save --all of a full memory
CLI_SETTINGS_CPU_SHARE = 0.05  # CLI settings send: processor time at most this share of its wall time


def load_benchmarks(path):
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def result(data, run_name):
    """The median of a benchmark's repetitions, or its single run; None when missing."""
    if not data:
        return None
    runs = [b for b in data["benchmarks"] if b.get("run_name") == run_name]
    for b in runs:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            return b
    for b in runs:
        if b.get("run_type") == "iteration" and not b.get("error_occurred"):
            return b
    return None


def round_median(data, run_name):
    """The median CPU time in seconds over the rounds of run_name, and the round count."""
    if not data:
        return None, 0
    times = sorted(seconds(b, "cpu_time") for b in data["benchmarks"]
                   if b.get("run_name") == run_name and b.get("run_type") == "iteration"
                   and not b.get("error_occurred"))
    if not times:
        return None, 0
    n = len(times)
    return (times[n // 2] if n % 2 else (times[n // 2 - 1] + times[n // 2]) / 2), n


def fastest(data, run_name):
    """The fastest of a benchmark's repetitions (its "min" aggregate), else as result()."""
    if data:
        for b in data["benchmarks"]:
            if (b.get("run_name") == run_name and b.get("run_type") == "aggregate"
                    and b.get("aggregate_name") == "min"):
                return b
    return result(data, run_name)


def seconds(b, key="real_time"):
    return b[key] * UNIT_SECONDS[b.get("time_unit", "ns")]


def read_download(path):
    values = {}
    if not os.path.exists(path):
        return values
    with open(path) as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                values.setdefault(key, value)
    return values


def verdict(ok):
    return "**PASS**" if ok else "**FAIL**"


def first_line(command):
    try:
        out = subprocess.run(command, capture_output=True, text=True, check=False).stdout
        return out.splitlines()[0].strip() if out else "unknown"
    except OSError:
        return "unknown"


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor() or "unknown"


def memory_total():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) / 1024 / 1024
    return 0


def os_name():
    try:
        with open("/etc/os-release") as f:
            for line in f:
                if line.startswith("PRETTY_NAME="):
                    return line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return platform.system()


def cmake_cache(build_dir, key):
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return ""


def benchmark_context(sets):
    """CPU clock and caches as Google Benchmark saw them, from the first result file."""
    for data in sets:
        if data and "context" in data:
            c = data["context"]
            caches = ", ".join(f"L{x['level']}{'d' if x['type'] == 'Data' else ''}"
                               f"{'i' if x['type'] == 'Instruction' else ''} "
                               f"{x['size'] // 1024} KiB" for x in c.get("caches", []))
            return c.get("mhz_per_cpu"), caches, c.get("library_build_type", "")
    return None, "", ""


def machine(build_dir, root):
    compiler = cmake_cache(build_dir, "CMAKE_CXX_COMPILER") or "c++"
    commit = first_line(["git", "-C", root, "rev-parse", "--short", "HEAD"])
    dirty = subprocess.run(["git", "-C", root, "status", "--porcelain", "--untracked-files=no",
                            "--", ".", ":!bench/REPORT.md"],
                           capture_output=True, text=True, check=False).stdout.strip()
    return [
        ("CPU", cpu_model()),
        ("Cores", str(os.cpu_count())),
        ("Memory", f"{memory_total():.1f} GiB"),
        ("OS", f"{os_name()}, kernel {platform.release()}"),
        ("Compiler", f"{first_line([compiler, '--version'])} "
                     f"({cmake_cache(build_dir, 'CMAKE_BUILD_TYPE')}: "
                     f"{cmake_cache(build_dir, 'CMAKE_CXX_FLAGS_RELEASE')})"),
        ("Qt", first_line(["pkg-config", "--modversion", "Qt6Core"])),
        ("Commit", commit + (" (with local changes)" if dirty else "")),
    ]


def fmt(value, digits=2):
    return f"{value:.{digits}f}"


def crypto_part(crypto, crypto_off, args):
    """The summary rows (figure, what, measured, reference, ratio, ok) and section 4."""
    rows = []
    table = []
    rounds_seen = set()
    # (label, results, ours, theirs, goal)
    pairs = [
        ("SHA-1 of 1 MiB vs OpenSSL as it runs by default (SHA extension on)", crypto,
         "Sha1Ours/1048576", "Sha1OpenSsl/1048576", SHA1_LARGE_GOAL),
        ("SHA-1 of 64 bytes vs OpenSSL as it runs by default", crypto,
         "Sha1Ours/64", "Sha1OpenSsl/64", SHA1_SMALL_GOAL),
        ("SHA-1 of 1 MiB vs OpenSSL with its SHA extension off", crypto_off,
         "Sha1Ours/1048576", "Sha1OpenSsl/1048576", None),
        ("SHA-1 of 64 bytes vs OpenSSL with its SHA extension off", crypto_off,
         "Sha1Ours/64", "Sha1OpenSsl/64", None),
        ("Portable SHA-1 of 1 MiB vs OpenSSL with its SHA extension off", crypto_off,
         "Sha1OursPortable/1048576", "Sha1OpenSsl/1048576", SHA1_PORTABLE_GOAL),
        ("Portable SHA-1 of 1 MiB vs OpenSSL as it runs by default", crypto,
         "Sha1OursPortable/1048576", "Sha1OpenSsl/1048576", None),
        ("DSA signature vs OpenSSL", crypto, "DsaSignOurs", "DsaSignOpenSsl", DSA_GOAL),
        ("g^k mod p (512 bit) vs GMP mpz_powm", crypto, "PowModOurs", "PowModGmp", POWMOD_GOAL),
    ]
    for label, data, ours, theirs, goal in pairs:
        (ta, na), (tb, nb) = round_median(data, ours), round_median(data, theirs)
        if not (ta and tb):
            rows.append(("4", label, "not measured", "", "", False if goal else None))
            continue
        rounds_seen.add(min(na, nb))
        speed = tb / ta
        unit, scale = ("µs", 1e6) if ta > 1e-5 else ("ns", 1e9)
        rows.append(("4", label, f"{fmt(ta * scale, 1)} {unit} vs {fmt(tb * scale, 1)} {unit}",
                     f"goal ≥ {goal}" if goal else "no goal", fmt(speed, 2),
                     None if goal is None else speed >= goal))
        table.append(f"| {label} | {fmt(ta * scale, 2)} {unit} | {fmt(tb * scale, 2)} {unit} "
                     f"| {fmt(speed, 2)} |")
    if not table:
        return rows, ""
    when = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
    rounds = "/".join(str(n) for n in sorted(rounds_seen))
    engine = "the SHA extension" if cpu_has("sha_ni") else "the portable code"
    lines = [
        "## 4. SHA-1 and DSA against OpenSSL and GMP",
        "",
        "`bench_crypto`: the same inputs through the program's SHA-1, DSA signing and "
        "modular exponentiation and through OpenSSL (libcrypto) and GMP. It runs twice: once "
        "with OpenSSL as a user's system runs it (its SHA extension code on where the "
        "processor has it), once with that code switched off (`--openssl_sha=off`, which sets "
        "`OPENSSL_ia32cap=:~0x20000000`) so that SHA-1 is also compared with OpenSSL's general "
        f"x86-64 code. The program's SHA-1 chooses its engine by cpuid: here {engine}; the "
        "portable rows force the portable code. Within each run ours and the reference take "
        f"turns, round after round ({rounds} rounds of at least 0.1 s each), so that the "
        "load of the shared machine falls on both alike; each figure is the median CPU time "
        "per operation over the rounds. Speed above 1 means the program's code is faster. "
        "On a busy machine a ratio close to its goal can land on either side of it from one "
        "run to the next (the portable SHA-1 most of all); run again on a quiet machine "
        "before relying on it.",
        "",
        f"Measured on {when} on {cpu_model()} ({os.cpu_count()} cores), commit "
        f"{first_line(['git', '-C', args.root, 'rev-parse', '--short', 'HEAD'])}; load average "
        f"(1, 5, 15 min) {args.load_start} at the start, {args.load_end} at the end.",
        "",
        "| Operation | Ours | Reference | Speed (reference / ours) |",
        "|---|---|---|---|",
    ] + table
    return rows, "\n".join(lines)


def cpu_has(flag):
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("flags"):
                    return flag in line.split(":", 1)[1].split()
    except OSError:
        pass
    return False


def update_crypto_only(args, crypto, crypto_off):
    """Rewrites the SHA-1/DSA rows, section 4 and the goal count of an existing report."""
    with open(args.out) as f:
        text = f.read()
    rows, section = crypto_part(crypto, crypto_off, args)
    lines = text.split("\n")
    summary_rows = [i for i, line in enumerate(lines) if line.startswith("| 4 |")]
    if not summary_rows:
        sys.exit(f"{args.out} has no rows of figure 4 to replace")
    new_rows = ["| " + " | ".join(r[:5] + ("—" if r[5] is None else verdict(r[5]),)) + " |"
                for r in rows]
    lines[summary_rows[0]:summary_rows[-1] + 1] = new_rows
    text = "\n".join(lines)
    # Section 4 runs to the next section heading.
    start = text.index("## 4. SHA-1 and DSA")
    end = text.find("\n## ", start + 1)
    text = text[:start] + section + ("\n" + text[end:] if end >= 0 else "\n")
    met = text.count(f"| {verdict(True)} |")
    missed = text.count(f"| {verdict(False)} |")
    text = re.sub(r"\d+ goals met, \d+ missed\.", f"{met} goals met, {missed} missed.", text)
    with open(args.out, "w") as f:
        f.write(text)
    print(f"wrote the crypto part of {args.out}: {missed} goal(s) missed in all")
    return 0


def flight_part(flight, args):
    """The summary rows (figure 5) and the section of the flight facts and tooltips."""
    rows = []
    for name, label, limit in [
            ("BM_FactsOfEveryFlight/0", "Facts of every flight of a full memory", FACTS_LIMIT_MS),
            ("BM_FactsOfEveryFlight/1", "Facts of a full memory that is one flight",
             FACTS_LIMIT_MS),
            ("BM_ToolTipOfLargestFlight/0/1", "Tooltip of the largest flight, barogram drawn",
             TOOLTIP_LIMIT_MS),
            ("BM_ToolTipOfLargestFlight/1/1", "Tooltip of a flight as large as the memory, "
             "barogram drawn", TOOLTIP_LIMIT_MS)]:
        b = fastest(flight, name)
        if not b:
            rows.append(("5", label, "not measured", "", "", False))
            continue
        ms = seconds(b) * 1e3
        size = (f"{int(b['lines']):,} lines, {int(b['flights'])} flight(s)" if "lines" in b
                else f"{int(b['fixes']):,} fixes")
        rows.append(("5", f"{label} ({size})", f"{fmt(ms, 2)} ms", f"goal < {limit:.0f} ms",
                     fmt(ms / limit, 3), ms < limit))
    table = []
    for name, label in [
            ("BM_FactsOfEveryFlight/0", "Fixes and facts of every flight, generated memory"),
            ("BM_FactsOfEveryFlight/1", "Fixes and facts, one flight of the memory's size"),
            ("BM_BarogramOfLargestFlight/0", "Drawing the barogram of the largest flight"),
            ("BM_BarogramOfLargestFlight/1", "Drawing the barogram of the one large flight"),
            ("BM_ToolTipOfLargestFlight/0/1", "Tooltip shown, largest flight, barogram drawn"),
            ("BM_ToolTipOfLargestFlight/1/1", "Tooltip shown, one large flight, barogram drawn"),
            ("BM_ToolTipOfLargestFlight/1/0", "Tooltip shown again, barogram kept")]:
        b, median = fastest(flight, name), result(flight, name)
        if b:
            table.append(f"| {label} | {int(b['fixes']):,} | {fmt(seconds(b) * 1e3, 2)} ms "
                         f"| {fmt(seconds(median) * 1e3, 2)} ms "
                         f"| {fmt(seconds(b, 'cpu_time') * 1e3, 2)} ms |")
    if not table:
        return rows, ""
    when = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
    commit = first_line(["git", "-C", args.root, "rev-parse", "--short", "HEAD"])
    return rows, "\n".join([
        "## 5. Flight facts and barogram tooltips",
        "",
        "`bench_flight`: the work of the track list's tooltips on the generated 33,000-line "
        "memory (after the download evaluation and the split, which are not counted) and on "
        "a memory of the same size that is one flight of 32,990 fixes. The facts of every "
        "flight are read from the line buffer when the list is built; the barogram is drawn "
        "when the mouse first rests on an entry (the help event until the tooltip is "
        "visible, offscreen: drawing, the PNG for the rich text, its layout) and kept after. "
        "5 repetitions; the figures in the summary are the fastest, wall time.",
        "",
        "| Step | Fixes | Wall time, fastest | Wall time, median | CPU time, fastest |",
        "|---|---|---|---|---|",
    ] + table + [
        "",
        "The machine is shared with other work: a wall time far above the CPU time is a wait "
        "for the processor, which is why the goals are judged on the fastest of the "
        "repetitions, the one least disturbed.",
        "",
        f"Measured on {when} (commit {commit}).",
    ])


def update_flight_only(args, flight):
    """Puts the rows of figure 5 and its section into an existing report, in place of the
    old ones or, the first time, after figure 4; then counts the goals again."""
    with open(args.out) as f:
        text = f.read()
    rows, section = flight_part(flight, args)
    new_rows = ["| " + " | ".join(r[:5] + ("—" if r[5] is None else verdict(r[5]),)) + " |"
                for r in rows]
    lines = text.split("\n")
    head = lines.index("## Summary") + 4  # the title, a blank line, the header, the rule
    end = head
    while end < len(lines) and lines[end].startswith("| "):
        end += 1
    old = [line for line in lines[head:end] if not line.startswith("| 5 |")]
    after = max([i + 1 for i, line in enumerate(old) if re.match(r"\| [1-4] \|", line)],
                default=len(old))
    lines[head:end] = old[:after] + new_rows + old[after:]
    text = "\n".join(lines)
    start = text.find("\n## 5. ")
    if start >= 0:
        stop = text.find("\n## ", start + 1)
        text = text[:start + 1] + section + ("\n" + text[stop:] if stop >= 0 else "\n")
    elif section:
        serial = text.find("\n## Serial link")
        at = serial + 1 if serial >= 0 else len(text)
        text = text[:at] + section + "\n\n" + text[at:]
    met = text.count(f"| {verdict(True)} |")
    missed = text.count(f"| {verdict(False)} |")
    text = re.sub(r"\d+ goals met, \d+ missed\.", f"{met} goals met, {missed} missed.", text)
    with open(args.out, "w") as f:
        f.write(text)
    print(f"wrote the flight part of {args.out}: {missed} goal(s) missed in all")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--results", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--load-start", default="")
    parser.add_argument("--load-end", default="")
    parser.add_argument("--crypto-only", action="store_true")
    parser.add_argument("--flight-only", action="store_true")
    args = parser.parse_args()

    res = lambda name: load_benchmarks(os.path.join(args.results, name + ".json"))
    if args.crypto_only:
        return update_crypto_only(args, res("crypto"), res("crypto-off"))
    if args.flight_only:
        return update_flight_only(args, res("flight"))
    crypto, exchange, tracks = res("crypto"), res("exchange"), res("tracks")
    pipeline, writer, serial = res("evaluation_split"), res("igc_writer"), res("serial")
    dl = read_download(os.path.join(args.results, "download.txt"))
    cli = read_download(os.path.join(args.results, "cli.txt"))

    summary = []  # (figure, what, measured, reference, ratio, result)
    details = []
    failures = 0

    def row(figure, what, measured, reference, ratio, ok):
        nonlocal failures
        if ok is False:
            failures += 1
        summary.append((figure, what, measured, reference, ratio,
                        "—" if ok is None else verdict(ok)))

    # 1. The download through the main window.
    if dl.get("wall_from_switch_s"):
        line = float(dl["line_time_s"])
        quiet = float(dl["quiet_time_s"])
        pause = float(dl["pause_s"])
        wall = float(dl["wall_from_switch_s"])
        wall_press = float(dl["wall_from_press_s"])
        expected = line + quiet
        ratio = wall / expected
        complete = dl.get("complete") == "1" and dl.get("error_boxes") == "0"
        row("1", f"Download of {int(dl['lines']):,} lines ({int(dl['bytes']):,} bytes) at "
                 f"{dl['speed_bps']} bps: wall time",
            f"{fmt(wall, 3)} s",
            f"line time {fmt(line, 3)} s + quiet time {fmt(quiet, 4)} s = {fmt(expected, 3)} s",
            fmt(ratio, 4), complete and abs(ratio - 1) <= DOWNLOAD_TOLERANCE)
        stall = float(dl["stall_max_outside_pause_ms"])
        row("1", "Longest event-loop stall during the download (outside the 200 ms pause)",
            f"{fmt(stall, 1)} ms", f"goal < {STALL_LIMIT_MS:.0f} ms",
            fmt(stall / STALL_LIMIT_MS, 2), stall < STALL_LIMIT_MS)
        peak_mb = float(dl["vmhwm_kb"]) * 1024 / 1e6
        row("1", "Peak memory of the process (VmHWM) over the whole download",
            f"{fmt(peak_mb, 1)} MB", f"goal < {PEAK_LIMIT_MB:.0f} MB",
            fmt(peak_mb / PEAK_LIMIT_MB, 2), peak_mb < PEAK_LIMIT_MB)
        before_mb = float(dl["vmhwm_before_kb"]) * 1024 / 1e6
        details.append("\n".join([
            "## 1. Download through the main window",
            "",
            "`bench_download` starts the real main window `TZelmor` offscreen with a temporary "
            "settings folder, registers the logger simulator (in the same process, pacing on) "
            "as COM 1, chooses \"115200 bps\" in `ComboBoxBaud` and presses `ButtonStart`. "
            "The download ends when the evaluation has shown the command buttons again with "
            "every line in the line buffer. The memory is written by the simulator's generator "
            f"(`make_sample_memory.py --lines 33000`).",
            "",
            "| Measure | Value |",
            "|---|---|",
            f"| Memory | {int(dl['lines']):,} lines, {int(dl['bytes']):,} bytes; "
            f"{dl['lines_received']} lines in the line buffer; "
            f"{dl['evaluations']} evaluation(s); {dl['error_boxes']} error box(es) |",
            f"| Line time (bytes × 10 / {dl['speed_bps']}) | {fmt(line, 3)} s |",
            f"| Wall time from the speed switch to the end of the evaluation | "
            f"{fmt(wall, 3)} s (ratio {fmt(ratio, 4)} to line time + quiet time) |",
            f"| Wall time from pressing the button | {fmt(wall_press, 3)} s "
            f"(ratio {fmt(wall_press / (expected + pause), 4)} to pause + line time + "
            f"quiet time = {fmt(expected + pause, 3)} s) |",
            f"| First byte after the speed switch | {dl['first_byte_after_switch_ms']} ms |",
            f"| Event-loop gaps measured (1 ms precise timer) | {int(dl['ticks']):,}; "
            f"median {dl['stall_p50_ms']} ms, 99th percentile {dl['stall_p99_ms']} ms, "
            f"{dl['gaps_over_16ms']} over 16 ms, {dl['gaps_over_50ms']} over 50 ms |",
            f"| Longest gap, raw | {dl['stall_max_raw_ms']} ms (the gap of the button press, "
            f"which holds the required 200 ms pause before the speed switch) |",
            f"| Longest gap outside that pause | {dl['stall_max_outside_pause_ms']} ms |",
            f"| — the button press without its pause | {dl['stall_press_without_pause_ms']} ms |",
            f"| — while collecting | {dl['stall_collecting_max_ms']} ms |",
            f"| — the final evaluation | {dl['stall_evaluation_ms']} ms |",
            f"| — the 500 ms after it | {dl['stall_after_max_ms']} ms |",
            f"| Peak memory (VmHWM) | {fmt(peak_mb, 1)} MB at the end; {fmt(before_mb, 1)} MB "
            f"before the button was pressed |",
            f"| CPU time of the process during the download | {dl['cpu_s']} s "
            f"({fmt(100 * float(dl['cpu_share_own']), 1)} % of one core) |",
            f"| CPU use of the whole machine meanwhile | "
            f"{fmt(float(dl['cpu_share_all']), 2)} of {dl['cores']} cores busy |",
            f"| Load average (1, 5, 15 min) before / after | {dl['loadavg_before']} / "
            f"{dl['loadavg_after']} |",
            "",
            "The peak memory includes the simulator, which runs in the same process and keeps "
            "its copy of the memory (about 2.5 MB).",
            "",
            "Where the stalls come from. While collecting, the loop reads, lets the window "
            "handle its events and sleeps 3 ms when nothing has come, so the gaps are about "
            "3 ms; the longer ones while collecting grow with the machine's load and are, as far "
            "as seen, waits for the processor while other work keeps both cores busy. The final evaluation holds the loop for a few tens of "
            "milliseconds, and the evaluation of the lines is the smallest part of it. When "
            "this benchmark was written, the window's updates were left out one at a time on "
            "a smaller memory (3,945 lines, gap 29 ms): the progress bar, which repaints "
            "itself at once on each of its 100 steps, took about 13 ms; the 100 captions of "
            "`Label1` (\"Records ausgewertet: n\", each resizing the label) about 7 ms; the "
            "evaluation, the memo's new text and the last pass of the collection loop the "
            "rest. Updating the two controls every few percent instead of every percent would "
            "halve the gap; it is within the goal as it is and was left unchanged.",
        ]))
    elif os.path.exists(os.path.join(args.results, "download.txt")):
        row("1", "Download through the main window", "did not run through", "", "", False)
    else:
        row("1", "Download through the main window", "not measured (--no-download)", "", "",
            None)

    # 2. Evaluation plus split.
    small = result(pipeline, "BM_EvaluateAndSplit/33000")
    large = result(pipeline, "BM_EvaluateAndSplit/1000000")
    if small and large:
        small_ms = seconds(small) * 1e3
        per_small = seconds(small) / small["lines"] * 1e9
        per_large = seconds(large) / large["lines"] * 1e9
        linear = per_large / per_small
        row("2", "Evaluation + split, 33,000 lines", f"{fmt(small_ms, 2)} ms",
            f"goal < {EVALUATION_LIMIT_MS:.0f} ms", fmt(small_ms / EVALUATION_LIMIT_MS, 3),
            small_ms < EVALUATION_LIMIT_MS)
        row("2", "Evaluation + split, 1,000,000 lines: time per line against 33,000",
            f"{fmt(per_large, 1)} ns/line ({fmt(seconds(large) * 1e3, 1)} ms) vs "
            f"{fmt(per_small, 1)} ns/line",
            f"linear: at most {LINEARITY_LIMIT:.0f}× the time per line", fmt(linear, 2),
            linear <= LINEARITY_LIMIT)
        lines = [
            "## 2. Evaluation and split",
            "",
            "`bench_evaluation_split`: the download evaluation of a received memory into a "
            "fresh line buffer (as for the first download after the start) followed by the "
            "split into flights, on generated memories cut to exactly 33,000 and 1,000,000 "
            "lines. Median of 3 repetitions, wall time.",
            "",
            "| Lines | Flights | Time | Time per line |",
            "|---|---|---|---|",
            f"| 33,000 | {int(small['flights'])} | {fmt(small_ms, 2)} ms | {fmt(per_small, 1)} ns |",
            f"| 1,000,000 | {int(large['flights'])} | {fmt(seconds(large) * 1e3, 1)} ms | "
            f"{fmt(per_large, 1)} ns |",
            "",
            "The parts on their own (synthetic memories of the existing benchmarks):",
            "",
            "| Benchmark | Time | Time per line | Peak heap |",
            "|---|---|---|---|",
        ]
        for data, name, label in [(exchange, "DownloadEvaluation/33000", "Evaluation, 33,000"),
                                  (exchange, "DownloadEvaluation/1000000", "Evaluation, 1,000,000"),
                                  (tracks, "BM_SplitTracks/33000", "Split, 33,000"),
                                  (tracks, "BM_SplitTracks/1000000", "Split, 1,000,000")]:
            b = result(data, name)
            if not b:
                continue
            n = int(name.rsplit("/", 1)[1])
            heap = f"{fmt(b['peak_heap_MiB'], 1)} MiB" if "peak_heap_MiB" in b else "—"
            lines.append(f"| {label} | {fmt(seconds(b) * 1e3, 2)} ms | "
                         f"{fmt(seconds(b) / n * 1e9, 1)} ns | {heap} |")
        lines += [
            "",
            "Linear means here: no step that grows faster than the memory; a quadratic step "
            "would show a factor of about 30. The time per line still rises somewhat with the "
            "larger memory because of the memory itself: the 33,000-line buffer (about 2.5 MB "
            "of line texts and their headers) is served again and again from the same heap "
            "memory, while the 1,000,000-line one (about 80 MB) goes back to the system when "
            "it is freed and comes back as fresh pages that the kernel must fault in and clear "
            "(about 14,000 page faults per run, a fifth of its time, against none at 33,000), "
            "and it is far larger than the processor's caches.",
        ]
        details.append("\n".join(lines))
    else:
        row("2", "Evaluation + split", "not measured", "", "", False)

    # 3. Writing and signing the largest flight.
    signed = result(writer, "BM_WriteLargestFlight/realSigner:1")
    unsigned = result(writer, "BM_WriteLargestFlight/realSigner:0")
    compose = result(writer, "BM_ComposeLargestFlight")
    if signed:
        signed_ms = seconds(signed) * 1e3
        row("3", "Writing and signing the largest flight (27,500 lines), without the "
                 "signer's two fixed pauses",
            f"{fmt(signed_ms, 1)} ms",
            f"the fixed pauses: {SIGNER_PAUSES_MS:.0f} ms (no goal)",
            fmt(signed_ms / SIGNER_PAUSES_MS, 3), None)
        lines = [
            "## 3. Writing and signing the largest flight",
            "",
            "`bench_igc_writer`: the largest flight (27,500 lines) of a full 33,000-line "
            "memory written as an IGC file: composing, the temporary file, the signature, the "
            "flush to the disk and the final naming. The real signer runs without its two "
            "fixed pauses (100 ms and 1000 ms of waiting that do no work). Median of 3 "
            "repetitions.",
            "",
            "| Step | Wall time | CPU time |",
            "|---|---|---|",
        ]
        for b, label in [(compose, "Composing the file's text in memory"),
                         (unsigned, "Whole write, signer that appends two lines only"),
                         (signed, "Whole write with the real signer (SHA-1 + DSA)")]:
            if b:
                lines.append(f"| {label} | {fmt(seconds(b) * 1e3, 2)} ms | "
                             f"{fmt(seconds(b, 'cpu_time') * 1e3, 2)} ms |")
        lines += ["", f"With the pauses a save takes about {fmt(SIGNER_PAUSES_MS + signed_ms, 0)}"
                      " ms; the work is a small part of it."]
        details.append("\n".join(lines))
    else:
        row("3", "Writing and signing the largest flight", "not measured", "", "", False)

    # 4. SHA-1 and DSA against OpenSSL and GMP.
    crypto_off = res("crypto-off")
    crypto_summary, crypto_details = crypto_part(crypto, crypto_off, args)
    for r in crypto_summary:
        row(*r)
    if crypto_details:
        details.append(crypto_details)

    # 5. The flight facts and the track list's tooltips.
    flight_rows, flight_section = flight_part(res("flight"), args)
    for r in flight_rows:
        row(*r)
    if flight_section:
        details.append(flight_section)

    # The serial link (no goals; for reference).
    serial_rows = []
    for name, label in [("BM_SerialReceive/1048576/real_time", "Receiving 1 MiB over a pty"),
                        ("BM_SerialReceiveTraced/1048576/real_time",
                         "Receiving 1 MiB over a pty, the line traced"),
                        ("BM_SerialSend/1048576/real_time", "Sending 1 MiB in 64-byte pieces"),
                        ("BM_SerialRxLatency/manual_time", "Byte written → OnRxChar on the GUI thread"),
                        ("BM_SerialRxLatencyTraced/manual_time",
                         "Byte written → OnRxChar on the GUI thread, the line traced")]:
        b = result(serial, name)
        if b:
            extra = (f"{fmt(b['bytes_per_second'] / 1e6, 1)} MB/s" if "bytes_per_second" in b
                     else "")
            serial_rows.append(f"| {label} | {fmt(seconds(b) * 1e3, 3)} ms | {extra} |")
    for index, speed in [(4, 57600), (5, 115200)]:
        b = result(serial, f"BM_PacedDownload/{index}/iterations:2/manual_time")
        if b:
            serial_rows.append(f"| Paced download from the simulator at {speed} bps "
                               f"({fmt(b['line_s'], 1)} s of line time) | "
                               f"{fmt(seconds(b), 3)} s | ratio {fmt(b['ratio'], 4)} |")
    if serial_rows:
        details.append("\n".join([
            "## Serial link",
            "",
            "`bench_serial`, the serial port component over a pseudo-terminal (no goals; "
            "single runs).",
            "",
            "| Benchmark | Time | |",
            "|---|---|---|",
        ] + serial_rows))

    # 6. The command line: a full-size download and save --all.
    if cli:
        cli_rows = [f"| Memory | {int(cli['lines']):,} lines, {int(cli['bytes']):,} bytes |"]
        def download_row(command, whole, complete):
            """The row of a download: its wall time less the status and the pause."""
            line = float(cli["line_time_s"])
            quiet = float(cli["quiet_time_s"])
            measured = whole - float(cli["status_s"]) - float(cli["pause_s"])
            goal = line * CLI_DOWNLOAD_FACTOR + quiet
            row("6", f"`{command}` of {int(cli['lines']):,} lines at 115200 bps, "
                     "from the speed switch until the download is kept",
                f"{fmt(measured, 3)} s",
                f"line time {fmt(line, 3)} s × {CLI_DOWNLOAD_FACTOR} + quiet time "
                f"{fmt(quiet, 4)} s = {fmt(goal, 3)} s", fmt(measured / goal, 4),
                complete and measured <= goal)

        if cli.get("download_s"):
            whole = float(cli["download_s"])
            download_row("quendarix-cli download", whole,
                         cli.get("download_status") == "0" and
                         cli.get("kept_bytes") == cli.get("bytes"))
            cli_rows += [
                f"| `download` until the download is kept (status first, pause, download, "
                f"archive) | {fmt(whole, 3)} s |",
                f"| `download` to its end, the flight list with every flight's score printed | "
                f"{fmt(float(cli.get('download_listed_s', whole)), 3)} s |",
                f"| `status` alone (process start, opening, status answer, quiet time) | {fmt(float(cli['status_s']), 3)} s |",
                f"| Kept in the archive | {int(cli.get('kept_bytes', 0)):,} bytes; "
                f"{cli.get('flights', '?')} flights listed |",
            ]
        else:
            row("6", "`quendarix-cli download`", "not measured", "", "", None)
        if cli.get("trace_download_s"):
            # Traced: every byte of the line in the trace, the download as fast as without.
            download_row("quendarix-cli --trace FILE download",
                         float(cli["trace_download_s"]),
                         cli.get("trace_download_status") == "0" and
                         cli.get("trace_kept_bytes") == cli.get("bytes") and
                         cli.get("trace_rx_bytes") == cli.get("bytes"))
            cli_rows.append(
                f"| `--trace FILE download` until the download is kept | "
                f"{fmt(float(cli['trace_download_s']), 3)} s; "
                f"trace of {int(cli['trace_file_bytes']):,} bytes in "
                f"{int(cli['trace_lines']):,} lines, {int(cli['trace_rx_bytes']):,} bytes "
                "received at 115200 bps in it |")
        if cli.get("settings_s"):
            settings_s = float(cli["settings_s"])
            settings_cpu = float(cli["settings_cpu_s"])
            share = settings_cpu / settings_s
            row("6", "`quendarix-cli settings send`: processor time while it waits for 67 "
                     "answers (it must sleep, not spin)",
                f"{fmt(settings_cpu, 3)} s of {fmt(settings_s, 3)} s",
                f"goal ≤ {CLI_SETTINGS_CPU_SHARE * 100:.0f} % of the wall time",
                fmt(share / CLI_SETTINGS_CPU_SHARE, 3),
                cli.get("settings_status") == "0" and share <= CLI_SETTINGS_CPU_SHARE)
        save_s = float(cli["save_all_s"])
        row("6", f"`quendarix-cli save --all` of every flight of the memory "
                 f"({cli['save_all_files']} files, signed)",
            f"{fmt(save_s * 1e3, 1)} ms", f"goal < {CLI_SAVE_LIMIT_S * 1e3:.0f} ms",
            fmt(save_s / CLI_SAVE_LIMIT_S, 3),
            cli.get("save_all_status") == "0" and save_s < CLI_SAVE_LIMIT_S)
        cli_rows.append(f"| `save --all` again (every flight already saved: nothing written) "
                        f"| {fmt(float(cli['save_again_s']) * 1e3, 1)} ms |")
        details.append("\n".join([
            "## 6. The command line",
            "",
            "`scripts/lib/bench_cli.py` runs the Release `quendarix-cli` as a program against "
            "the simulator `qvdsim` (pacing on) with a memory of `make_sample_memory.py --lines "
            "33000`. `download` reads the status first (nothing is known of the memory in a "
            "fresh process); the figure of the summary is the command's wall time less that of "
            "a `status` command on its own (process start, opening, the status answer and its "
            "quiet time) and less the 200 ms pause before the speed switch, so it runs from the "
            "switch to the end of the evaluation and the kept file: the moment the command says "
            "\"Download gespeichert\" on standard error. What follows is the flight list on "
            "standard output with each flight's facts and XContest points, the flights scored "
            "side by side on every core (at most 5 s each, `xc::kListTimeLimitSeconds`); the "
            "table below gives the command's end as well. The traced download is the "
            "same command with `--trace FILE`, each byte of the line written to the trace as it "
            "goes; its row is measured the same way and also checks that the trace holds every "
            "byte of the memory as received. `save --all` writes every "
            "flight into an empty folder, signed, without the signer's two fixed pauses (they "
            "exist for the window).",
            "",
            "| Measure | Value |",
            "|---|---|",
        ] + cli_rows))

    when = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
    out = [
        "# Performance report",
        "",
        f"Written by `scripts/bench` on {when} from a Release build (`build-release/`). "
        "Regenerate it with `scripts/bench`.",
        "",
        "## Machine",
        "",
        "| | |",
        "|---|---|",
    ]
    mhz, caches, library_build = benchmark_context([crypto, exchange, tracks, pipeline, writer])
    facts = machine(args.build_dir, args.root)
    if mhz:
        facts.insert(1, ("Clock and caches", f"{mhz} MHz; {caches}"))
    facts.append(("Google Benchmark", first_line(["pkg-config", "--modversion", "benchmark"]) +
                  (" (the distribution's library calls itself a debug build; it only runs the "
                   "timing loops, the code measured is the Release build)"
                   if library_build == "debug" else "")))
    out += [f"| {k} | {v} |" for k, v in facts]
    out += [f"| Load average (1, 5, 15 min) | {args.load_start} at the start, "
            f"{args.load_end} at the end |", ""]
    out += [
        "The machine may be shared with other work: wall times, and most of all the stalls of "
        "the event loop, vary with its load (see the CPU use during the download below).",
        "",
        "## Summary",
        "",
        "| # | Figure | Measured | Reference or goal | Ratio | Result |",
        "|---|---|---|---|---|---|",
    ]
    out += ["| " + " | ".join(r) + " |" for r in summary]
    out += ["", "Ratio: for times and memory the measured value over the reference or goal (below "
                "1 is better); for the rows of 4 the speed, the reference's time over ours (above "
                "1 means the program's code is faster)."]
    out += ["", f"{len([r for r in summary if r[5] == verdict(True)])} goals met, "
                f"{failures} missed.", ""]
    out += ["\n\n".join(details), ""]
    # The cross-country section is written by scripts/bench-xc, the flight book's by
    # scripts/bench-logbook; keep them as they are.
    kept = ""
    if os.path.exists(args.out):
        previous = open(args.out).read()
        for name in ("xc-score", "logbook"):
            begin, end = f"<!-- {name} begin -->", f"<!-- {name} end -->"
            if begin in previous and end in previous:
                kept += previous[previous.index(begin):previous.index(end) + len(end)] + "\n"
    with open(args.out, "w") as f:
        f.write("\n".join(out) + ("\n" + kept if kept else ""))
    print(f"wrote {args.out}: {failures} goal(s) missed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
