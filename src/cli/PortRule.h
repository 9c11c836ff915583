#pragma once
// ports --install-rule [--print] DEVICE: the udev rule that gives one USB serial adapter to
// the user logged in at this computer (see serial/AdapterRule.h).
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "serial/AdapterRule.h"

namespace qr::cli {

// Prints the rule (printOnly) or writes it through the rule system, for the device the one
// positional argument names among those present. Throws UsageError for a wrong call,
// RefusedError for a device that is absent or gets no rule of its own, EInOutError when the
// rule cannot be written or applied (without root: the sudo command to run).
[[nodiscard]] int installRule(CliContext& context, const std::vector<std::string>& positional,
                              bool printOnly, const std::vector<SerialDevice>& present,
                              const RuleSystem& system);

}  // namespace qr::cli
