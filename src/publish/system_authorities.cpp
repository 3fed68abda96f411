#include "publish/system_authorities.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#endif

namespace quorvel {

#ifdef _WIN32

namespace {

// The root store's certificates in PEM, as OpenSSL reads a file of authorities.
std::string RootCertificatesPem() {
    std::string pem;
    HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (store == nullptr) return pem;
    PCCERT_CONTEXT certificate = nullptr;
    while ((certificate = CertEnumCertificatesInStore(store, certificate)) != nullptr) {
        DWORD size = 0;
        if (!CryptBinaryToStringA(certificate->pbCertEncoded, certificate->cbCertEncoded,
                                  CRYPT_STRING_BASE64HEADER, nullptr, &size)) {
            continue;
        }
        std::string one(size, '\0');
        if (CryptBinaryToStringA(certificate->pbCertEncoded, certificate->cbCertEncoded,
                                 CRYPT_STRING_BASE64HEADER, one.data(), &size)) {
            // The length given back counts a terminating zero on some systems and not on
            // others: the text ends at the first zero.
            one.resize(std::min<size_t>(size, one.find('\0')));
            pem += one;
        }
    }
    CertCloseStore(store, 0);
    return pem;
}

}  // namespace

SystemAuthorities FindSystemAuthorities() {
    const std::string pem = RootCertificatesPem();
    if (pem.empty()) return {};
    // Written whole under a name of this process, then put in place in one step, so two
    // programs starting at once never read each other's half-written file.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return {};
    const std::filesystem::path file = folder / "quorvel-root-authorities.pem";
    const std::filesystem::path part =
        folder / ("quorvel-root-authorities-" + std::to_string(GetCurrentProcessId()) + ".pem");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << pem;
        if (!out.flush()) return {};
    }
    std::filesystem::rename(part, file, error);
    if (error) {
        std::filesystem::remove(part, error);
        return {};
    }
    return {file.string(), {}};
}

#else

SystemAuthorities FindSystemAuthorities() {
    return {{}, "/etc/ssl/certs"};
}

#endif

}  // namespace quorvel
