#pragma once

// The machine's own name, for naming a bench that was given none.
#include <string>

namespace quorvel {

// The host's name, UTF-8; "quorvel" when the system will not tell it.
std::string HostName();

// A bench's name when none is given: the publishing prefix's last level ("b1" of "lab/b1"),
// or with no prefix the host's name.
std::string DefaultBenchName(const std::string& prefix);

}  // namespace quorvel
