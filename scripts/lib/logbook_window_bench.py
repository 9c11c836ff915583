#!/usr/bin/env python3
"""Writes the section of bench/REPORT.md on the flight book window's table from
bench_logbook_window's JSON."""
import sys

from report_section import write_benchmark_section

BEGIN = "<!-- logbook-window begin -->"
END = "<!-- logbook-window end -->"

ROWS = [
    ("BM_TableShown/real_time", "10,000 flights handed to the table and shown", 100.0),
    ("BM_ScrollStep/real_time", "One scroll step, the table's rows drawn anew", 16.0),
    ("BM_SortByColumn/3/real_time", "A click on the head of Startplatz (sorted, drawn)", None),
    ("BM_SortByColumn/9/real_time", "A click on the head of Punkte (sorted, drawn)", None),
]


def main():
    return write_benchmark_section(
        BEGIN, END, "The flight book window's table", "bench_logbook_window",
        "The real window (offscreen, at the size it opens with) and 10,000 flights made in "
        "memory: handed to the table's model and the table drawn whole; one step of the scroll "
        "bar with the viewport drawn whole (more than a scroll step asks of the screen); a sort "
        "of all of them by a column with the viewport drawn. Reading the flights from the book "
        "is timed in the flight book's section. 10 repetitions; the goal is judged on the "
        "fastest, the one least disturbed on a shared machine.", ROWS)


if __name__ == "__main__":
    sys.exit(main())
