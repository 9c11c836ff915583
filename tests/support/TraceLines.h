#pragma once
// Reading a trace of the serial line in a test (tests that link qr_serial_trace).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "serial/TraceFormat.h"

namespace qr::test {

// The lines of a trace file. A line that is no trace line, or a last line without its LF,
// fails the test (and is left out).
inline std::vector<serial::TraceLine> readTrace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    EXPECT_TRUE(text.empty() || text.back() == '\n') << path << " ends inside a line";
    std::vector<serial::TraceLine> lines;
    std::istringstream rows(text);
    int number = 0;
    for (std::string row; std::getline(rows, row);) {
        ++number;
        if (auto line = serial::parseTraceLine(row))
            lines.push_back(std::move(*line));
        else
            ADD_FAILURE() << path << " line " << number << " is no trace line: " << row;
    }
    return lines;
}

// The bytes of every line of one event (tx or rx), in order.
inline std::string traceBytes(const std::vector<serial::TraceLine>& lines,
                              serial::TraceEvent event) {
    std::string out;
    for (const serial::TraceLine& line : lines)
        if (line.event == event) out += line.data;
    return out;
}

}  // namespace qr::test
