// The text form of a trace of the serial line: escaping of bytes and the fields of a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "serial/TComPort.h"
#include "serial/TraceFormat.h"

namespace qr::serial {
namespace {

using namespace std::string_literals;

TEST(TraceFormat, BytesAreEscapedToPlainTextAndBack) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"$PQVD,STA\r\n", "$PQVD,STA\\r\\n"},
        {"\n\r", "\\n\\r"},
        {"a b", "a b"},  // a blank stands as it is in the data
        {"\\", "\\\\"},
        {"\\x41", "\\\\x41"},  // a text that looks like an escape is escaped itself
        {"\t", "\\x09"},
        {"\0"s, "\\x00"},
        {"\x7f", "\\x7f"},
        {"\x80\xff", "\\x80\\xff"},
        {"~!", "~!"},
        {"\x1f ", "\\x1f "},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(escapeTraceBytes(c.bytes), c.text);
        EXPECT_EQ(unescapeTraceBytes(c.text), c.bytes);
    }
    // Every byte value, in one text: plain printable ASCII that reads back the same.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string text = escapeTraceBytes(all + all);
    for (const char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(c);
    EXPECT_EQ(unescapeTraceBytes(text), all + all);
    EXPECT_EQ(escapeTraceBytes(" x ", true), "\\x20x\\x20");
}

TEST(TraceFormat, TextsThatAreNotEscapedBytesAreRefused) {
    for (const std::string text :
         {"\\", "abc\\", "\\q", "\\x4", "\\x4g", "\\xg0", "a\tb", "a\rb", "\x7f", "\xc3\xa4"}) {
        SCOPED_TRACE(escapeTraceBytes(text));
        EXPECT_EQ(unescapeTraceBytes(text), std::nullopt);
    }
    EXPECT_EQ(unescapeTraceBytes("\\x4A\\x4a"), "JJ");  // either case of hex digits
}

TEST(TraceFormat, ALineReadsBackAsItWasWritten) {
    const TraceLine lines[] = {
        {5023114200, 4711, "COM1", 4800, TraceEvent::Open, "/dev/pts/7"},
        {5023114201, 4711, "COM1", 4800, TraceEvent::Tx, "\n\r$PQVD,IGC,5\r\n"},
        {5023314201, 4711, "COM1", 115200, TraceEvent::Speed, "4800"},
        // Data that begins and ends with blanks, a port name with a blank in it.
        {1, 2, "/dev/serial/by-id/my adapter", 57600, TraceEvent::Rx, "  DATAFLASH USED: \r\n "},
        {7, 8, "COM12", 4800, TraceEvent::Error, lineErrorText(CE_FRAME | CE_IOE)},
        {9, 10, "COM3", 4800, TraceEvent::OpenError,
         "Specified device not found (COM3 (/dev/ttyUSB2))."},
        {11, 12, "COM3", 4800, TraceEvent::Close, ""},
    };
    for (const TraceLine& line : lines) {
        const std::string text = formatTraceLine(line);
        SCOPED_TRACE(text);
        ASSERT_TRUE(text.ends_with('\n'));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
        EXPECT_EQ(parseTraceLine(std::string_view(text).substr(0, text.size() - 1)), line);
    }
    EXPECT_EQ(formatTraceLine(lines[1]), "5023114201 4711 COM1 4800 tx \\n\\r$PQVD,IGC,5\\r\\n\n");
    EXPECT_EQ(formatTraceLine(lines[3]).substr(0, 47),
              "1 2 /dev/serial/by-id/my\\x20adapter 57600 rx   ");
    EXPECT_EQ(formatTraceLine(lines[6]), "11 12 COM3 4800 close\n");
}

TEST(TraceFormat, LinesOfAnotherFormAreRefused) {
    for (const char* text : {"", "1 2 COM1 4800", "1 2 COM1 4800 send abc", "x 2 COM1 4800 tx a",
                             "1 2 COM1 fast tx a", "1 2  4800 tx a", "1 2 COM1 4800 tx a\tb",
                             "1 2 COM1 4800 rx \\q", "-1x 2 COM1 4800 close"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseTraceLine(text), std::nullopt);
    }
}

TEST(TraceFormat, LineErrorsNameTheirFlags) {
    EXPECT_EQ(lineErrorText(CE_IOE), "0x0400 CE_IOE");
    EXPECT_EQ(lineErrorText(CE_FRAME | CE_OVERRUN | CE_RXPARITY),
              "0x000e CE_OVERRUN|CE_RXPARITY|CE_FRAME");
    EXPECT_EQ(lineErrorFlags("0x0408 CE_FRAME|CE_IOE"), CE_FRAME | CE_IOE);
    EXPECT_EQ(lineErrorFlags("CE_IOE"), std::nullopt);
}

}  // namespace
}  // namespace qr::serial
