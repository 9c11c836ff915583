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
