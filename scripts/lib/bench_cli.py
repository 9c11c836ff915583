#!/usr/bin/env python3
"""Times quendarix-cli for bench/REPORT.md: a full-size download from the simulator at
115200 bps, the same download with the serial line traced (--trace), `settings send` (its
wall time and the processor time it takes while it mostly waits), and `save --all` of every
flight of that memory.

Writes key=value lines (the form of bench_download's output) to --out:
  lines, bytes, line_time_s, quiet_time_s, status_s, download_s, download_listed_s,
  download_status, kept_bytes, flights, trace_download_s, trace_download_listed_s, trace_download_status, trace_kept_bytes, trace_file_bytes,
  trace_lines, trace_rx_bytes, settings_s, settings_cpu_s, settings_status, save_all_s,
  save_all_files, save_again_s

--trace-only measures the traced download alone (with the status command it is set against).
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

QUIET_S = 0.5184  # the collection ends after this much quiet on the line
PAUSE_S = 0.2  # the pause before the switch to the download speed


def traced_rx_bytes(path, speed):
    """(lines, bytes received at speed) of a trace: the data of its rx lines at that speed
    (the download; the status answer comes at 4800 bps), with the escapes undone."""
    lines = received = 0
    with open(path, "rb") as f:
        for line in f:
            lines += 1
            fields = line.rstrip(b"\n").split(b" ", 5)
            if len(fields) < 6 or fields[4] != b"rx" or fields[3] != str(speed).encode():
                continue
            data, i = fields[5], 0
            while i < len(data):
                i += (4 if data[i + 1:i + 2] == b"x" else 2) if data[i:i + 1] == b"\\" else 1
                received += 1
    return lines, received


def timed_download(command, env):
    """(seconds until the download was kept, seconds until the command ended, its run):
    the download ends with the note "Download gespeichert: …" on standard error, before the
    flight list with its scores is worked out and printed."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    kept_at = None
    for line in process.stderr:
        if kept_at is None and line.startswith("Download gespeichert:".encode()):
            kept_at = time.monotonic() - start
    stdout = process.stdout.read()
    process.wait()
    whole = time.monotonic() - start
    return (kept_at if kept_at is not None else whole), whole, \
        subprocess.CompletedProcess(command, process.returncode, stdout)


def newest_kept(root):
    kept = sorted(os.listdir(f"{root}/data/QuendarixReader/downloads"))
    return f"{root}/data/QuendarixReader/downloads/{kept[-1]}" if kept else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--qvdsim", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--lines", type=int, default=33000)
    parser.add_argument("--out", required=True)
    parser.add_argument("--no-download", action="store_true")
    parser.add_argument("--check", action="store_true",
                        help="exit 1 when a command fails or saves nothing")
    parser.add_argument("--trace-only", action="store_true")
    args = parser.parse_args()

    values = {}
    with tempfile.TemporaryDirectory() as root:
        env = dict(os.environ, XDG_CONFIG_HOME=f"{root}/config", XDG_DATA_HOME=f"{root}/data",
                   HOME=root, LANG="C.UTF-8")
        memory = f"{root}/memory.qvd"
        subprocess.run([sys.executable, args.generator, "--lines", str(args.lines),
                        "--out", memory], check=True)
        size = os.path.getsize(memory)
        with open(memory, "rb") as f:
            lines = f.read().count(b"\r\n")
        ini = f"{root}/config/QuendarixReader/QuendarixReader.ini"
        os.makedirs(os.path.dirname(ini))
        out = f"{root}/out"
        os.makedirs(out)
        with open(ini, "w") as f:
            f.write(f"[IGC]\nSITE=Benchalm\nCOMPID=BeCh\nPFAD={out}/\n")
        values.update(lines=lines, bytes=size, line_time_s=f"{size * 10 / 115200:.4f}",
                      quiet_time_s=QUIET_S, pause_s=PAUSE_S)

        source = memory
        if not args.no_download:
            sim = subprocess.Popen([args.qvdsim, "--memory", memory, "--settings", ini,
                                    "--com", "1"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   text=True, env=env)
            try:
                sim.stdout.readline()  # the device path: the simulator is registered
                base = [args.cli, "--config", ini, "--speed", "115200", "-q"]
                start = time.monotonic()
                status = subprocess.run(base + ["status"], env=env, capture_output=True)
                values["status_s"] = f"{time.monotonic() - start:.4f}"
                values["status_status"] = status.returncode
                if not args.trace_only:
                    kept_s, whole_s, run = timed_download(base + ["download"], env)
                    values["download_s"] = f"{kept_s:.4f}"
                    values["download_listed_s"] = f"{whole_s:.4f}"
                    values["download_status"] = run.returncode
                    if newest_kept(root):
                        source = newest_kept(root)
                        values["kept_bytes"] = os.path.getsize(source)
                    values["flights"] = max(run.stdout.count(b"\n") - 1, 0)
                # The same download with every byte of the line traced.
                trace = f"{root}/download.trace"
                kept_s, whole_s, run = timed_download(base + ["--trace", trace, "download"], env)
                values["trace_download_s"] = f"{kept_s:.4f}"
                values["trace_download_listed_s"] = f"{whole_s:.4f}"
                values["trace_download_status"] = run.returncode
                if newest_kept(root):
                    values["trace_kept_bytes"] = os.path.getsize(newest_kept(root))
                values["trace_file_bytes"] = os.path.getsize(trace)
                values["trace_lines"], values["trace_rx_bytes"] = traced_rx_bytes(trace, 115200)
                if not args.trace_only:
                    before = resource.getrusage(resource.RUSAGE_CHILDREN)
                    start = time.monotonic()
                    sent = subprocess.run(base + ["settings", "send"], env=env,
                                          capture_output=True)
                    values["settings_s"] = f"{time.monotonic() - start:.4f}"
                    after = resource.getrusage(resource.RUSAGE_CHILDREN)
                    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
                    values["settings_cpu_s"] = f"{cpu:.4f}"
                    values["settings_status"] = sent.returncode
            finally:
                sim.stdin.close()
                sim.wait(timeout=10)
        if args.trace_only:
            write_values(args.out, values, args.check)
            return

        save = [args.cli, "--config", ini, "save", "--all", "--from", source]
        start = time.monotonic()
        first = subprocess.run(save, env=env, capture_output=True)
        values["save_all_s"] = f"{time.monotonic() - start:.4f}"
        values["save_all_status"] = first.returncode
        values["save_all_files"] = len(os.listdir(out))
        start = time.monotonic()
        subprocess.run(save, env=env, capture_output=True)
        values["save_again_s"] = f"{time.monotonic() - start:.4f}"

    write_values(args.out, values, args.check)


def write_values(path, values, check):
    with open(path, "w") as f:
        for key, value in values.items():
            f.write(f"{key}={value}\n")
    if check:
        failed = [key for key in ("status_status", "download_status", "save_all_status")
                  if values.get(key, 0) != 0]
        if failed or not values.get("save_all_files"):
            print(f"bench_cli: failed: {failed or ['save_all_files']}", file=sys.stderr)
            for key, value in values.items():
                print(f"  {key}={value}", file=sys.stderr)
            sys.exit(1)


if __name__ == "__main__":
    main()
