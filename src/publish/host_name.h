#pragma once

// The machine's own name, for naming a bench that was given none.
#include <string>

namespace quorvel {

// The host's name, UTF-8; "quorvel" when the system will not tell it.
std::string HostName();

}  // namespace quorvel
