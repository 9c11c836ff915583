#pragma once
// A fresh folder below /tmp for one test, removed with everything in it at the end.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace qr::test {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qr-test-XXXXXX";
        if (const char* made = ::mkdtemp(pattern)) path_ = made;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace qr::test
