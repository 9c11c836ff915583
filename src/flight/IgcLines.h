#pragma once
// The lines of an IGC text, whichever line ends its recorder wrote (CR LF, LF or CR). Lines
// are found with memchr, which scans many bytes a step: a whole season of files is read at
// about the speed of copying it.
#include <cstring>
#include <string_view>

namespace qr::flight {

// Calls line(std::string_view) for each line of the text, without its end; "\r\n" is one end.
template <typename LineFunction>
void forEachLine(std::string_view text, LineFunction&& line) {
    const char* p = text.data();
    const char* const end = p + text.size();
    // The next LF is kept until the scan passes it: a file of CR ends has none, and is not
    // searched for one again on every line.
    const char* lf = nullptr;
    while (p < end) {
        if (lf < p) {
            lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!lf) lf = end;
        }
        const char* cr =
            static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(lf - p)));
        const char* stop = cr ? cr : lf;
        line(std::string_view(p, static_cast<std::size_t>(stop - p)));
        p = stop + 1;
        if (stop < end && *stop == '\r' && p < end && *p == '\n') ++p;
    }
}

}  // namespace qr::flight
