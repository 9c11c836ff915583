#!/usr/bin/env python3
"""Writes N IGC files made from real flights for the flight book's benchmark: the flights of a
folder in turn, copy c of a flight moved c days later (its date record) and c seconds later
(every B record), so that every file holds a flight of its own (its own fingerprint) and no two
are taken for one flight of two recorders. Everything else stays as it is.

    logbook_flights.py SOURCE_FOLDER TARGET_FOLDER COUNT
"""
import datetime
import glob
import os
import re
import sys

DATE = re.compile(rb"^(H.DTE(?:DATE:)?\s*)(\d\d)(\d\d)(\d\d)", re.IGNORECASE)


def shifted(data, copy):
    out = []
    for line in data.splitlines(keepends=True):
        if line.startswith(b"B") and len(line) >= 7 and line[1:7].isdigit():
            t = int(line[1:3]) * 3600 + int(line[3:5]) * 60 + int(line[5:7])
            t = (t + copy) % 86400
            line = b"B%02d%02d%02d" % (t // 3600, t // 60 % 60, t % 60) + line[7:]
        else:
            m = DATE.match(line)
            if m:
                day = datetime.date(2000 + int(m.group(4)), int(m.group(3)), int(m.group(2)))
                day += datetime.timedelta(days=copy)
                line = m.group(1) + day.strftime("%d%m%y").encode() + line[m.end():]
        out.append(line)
    return b"".join(out)


def main():
    source, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    flights = sorted(glob.glob(os.path.join(source, "*.igc")))
    if not flights:
        print("no flights in", source, file=sys.stderr)
        return 1
    originals = [open(f, "rb").read() for f in flights]
    os.makedirs(target, exist_ok=True)
    for i in range(count):
        copy, original = divmod(i, len(originals))
        name = "%05d-%s" % (i, os.path.basename(flights[original]))
        with open(os.path.join(target, name), "wb") as f:
            f.write(shifted(originals[original], copy) if copy else originals[original])
    return 0


if __name__ == "__main__":
    sys.exit(main())
