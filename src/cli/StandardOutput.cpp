#include "cli/StandardOutput.h"

#include <string_view>

#include "common/FdIo.h"

namespace qr::cli {

bool StandardOutput::drain() {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    if (error_ == 0 && !pending.empty()) error_ = writeAll(fd_, pending);
    return error_ == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int StandardOutput::sync() {
    return drain() ? 0 : -1;
}

}  // namespace qr::cli
