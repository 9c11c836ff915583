#pragma once
// A whole file written in one go, complete or absent, never in place of an existing one.
#include <string>
#include <string_view>

namespace qr {

// Writes bytes as a new file at path: under a hidden temporary name in its folder, flushed,
// then given its name without replacing anything. Throws EInOutError: the file layer's error,
// or for a name that is taken "Die Datei <path> existiert bereits." (the file stays as it is).
void writeNewFile(const std::string& path, std::string_view bytes);

}  // namespace qr
