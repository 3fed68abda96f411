#pragma once

#include <string>

namespace quorvel {

// The certificate authorities of the system, for a TLS connection to a broker when the user
// names none: a folder of them on Linux; on Windows, whose authorities live in its
// certificate store and not in files OpenSSL can read, a file of the store's root
// certificates written into the temporary folder. Both empty when there are none to give.
struct SystemAuthorities {
    std::string file;
    std::string folder;
};

SystemAuthorities FindSystemAuthorities();

}  // namespace quorvel
