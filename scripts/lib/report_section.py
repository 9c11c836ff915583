"""A section of bench/REPORT.md between its own markers, written by a script of its own while
the other sections stay as they are."""
import os


def write_section(report, begin, end, lines):
    """Puts begin, the lines and end in place of the report's section between the markers,
    or at the report's end when it has none yet."""
    section = "\n".join([begin, *lines, "", end])
    text = open(report).read() if os.path.exists(report) else ""
    if begin in text and end in text:
        text = text[:text.index(begin)] + section + text[text.index(end) + len(end):]
    else:
        text = text.rstrip("\n") + "\n\n" + section + "\n"
    with open(report, "w") as f:
        f.write(text)


def google_benchmark_runs(results):
    """{run name: [(real ms, cpu ms), ...]} and {run name: its last record} of the
    repetitions in a Google Benchmark JSON file."""
    import json
    from collections import defaultdict
    runs = defaultdict(list)
    extra = {}
    for b in json.load(open(results))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        runs[b["run_name"]].append((b["real_time"], b["cpu_time"]))
        extra[b["run_name"]] = b
    return runs, extra


def timing_rows(runs, extra, rows):
    """Table rows "| step | fastest | median | cpu fastest | goal | result |" for
    rows of (run name, label, goal in ms or None); the goal is judged on the fastest."""
    out = []
    for key, label, goal in rows:
        times = runs.get(key)
        if not times:
            out.append(f"| {label} | not measured | | | | |")
            continue
        wall = sorted(t[0] for t in times)
        cpu = sorted(t[1] for t in times)
        size = extra[key].get("bytes")
        if size:
            label += f" ({size / 1e6:.1f} MB)"
        goal_text = f"< {goal:.0f} ms" if goal else "—"
        result = ("**PASS**" if wall[0] < goal else "**FAIL**") if goal else "—"
        out.append(f"| {label} | {wall[0]:.2f} ms | {wall[len(wall) // 2]:.2f} ms "
                   f"| {cpu[0]:.2f} ms | {goal_text} | {result} |")
    return out


def write_benchmark_section(begin, end, title, program, prose, rows):
    """The whole run of a benchmark script: reads --results, --report, --load-start,
    --load-end, --commit (and --build-type, Release unless told) from the command line and
    writes the section: its title, a line on the run followed by the prose, the table."""
    import argparse
    import datetime
    parser = argparse.ArgumentParser()
    for name in ("results", "report", "load-start", "load-end", "commit"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--build-type", default="Release")
    args = parser.parse_args()
    runs, extra = google_benchmark_runs(args.results)
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    out = [f"## {title}", "",
           f"`{program}` ({args.build_type}) on {now} (commit {args.commit}); load average "
           f"{args.load_start} at the start, {args.load_end} at the end. {prose}", "",
           "| Step | Wall time, fastest | Wall time, median | CPU time, fastest | Goal | Result |",
           "|---|---|---|---|---|---|"]
    out += timing_rows(runs, extra, rows)
    write_section(args.report, begin, end, out)
    print(f"wrote {args.report}")
    return 0
