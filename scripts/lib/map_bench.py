#!/usr/bin/env python3
"""Writes the section of bench/REPORT.md on the flight's map from bench_flight_map's JSON."""
import sys

from report_section import write_benchmark_section

BEGIN = "<!-- flight-map begin -->"
END = "<!-- flight-map end -->"
GOAL_MS = 16.0  # one frame

ROWS = [
    ("BM_MapBuild/real_time", "Building the map (projection, climb, fitting)", None),
    ("BM_MapDraw/1/real_time", "Drawing the map at 1×, plain background", GOAL_MS),
    ("BM_MapDraw/2/real_time", "Drawing the map at 2×, plain background", GOAL_MS),
    ("BM_MapDrawOnTiles/1/real_time", "Drawing the map at 1× on tiles at hand", GOAL_MS),
    ("BM_MapDrawOnTiles/2/real_time", "Drawing the map at 2× on tiles at hand", GOAL_MS),
    ("BM_KmlDocument/real_time", "Composing the KML file", None),
    ("BM_GpxDocument/real_time", "Composing the GPX file", None),
]


def main():
    return write_benchmark_section(
        BEGIN, END, "The flight's map and the export files", "bench_flight_map",
        "A flight of 30,000 fixes, a fix a second: thermals and glides round a triangle of about "
        "150 km, with a solution drawn on it; the map 640 × 480 device-independent pixels. "
        "Drawing is the whole picture (background, tiles, track, solution, marks, legend, scale "
        "bar, attribution) into a new image; the tiles (12) are in memory, as after a first "
        "view. 10 repetitions; the goal is judged on the fastest, the one least disturbed on a "
        "shared machine.", ROWS)


if __name__ == "__main__":
    sys.exit(main())
