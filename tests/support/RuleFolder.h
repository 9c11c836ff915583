#pragma once
// A stand-in for the system's udev rules: a temporary rules folder and a udevadm that only
// records its calls (or fails when told to), so no test touches /etc or the real udev.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "serial/AdapterRule.h"
#include "support/TempFolder.h"

namespace qr::test {

class RuleFolder {
public:
    const std::string& path() const { return folder_.path(); }
    const std::vector<std::vector<std::string>>& udevadmCalls() const { return calls_; }
    void failUdevadm() { fail_ = true; }

    // The folder's entries, hidden ones too, by name.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    RuleSystem system(bool privileged = true) {
        return {path(), privileged, [this](const std::vector<std::string>& arguments) {
                    calls_.push_back(arguments);
                    if (fail_)
                        throw std::runtime_error("udevadm control --reload: Zeitüberschreitung");
                }};
    }

private:
    TempFolder folder_;
    std::vector<std::vector<std::string>> calls_;
    bool fail_ = false;
};

}  // namespace qr::test
