// Arbitrary bytes as "config.ini": the 38 options are read with the profile-file rules, and
// the numbers and flags that were read are written back and read again the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "settings/app_options.h"

namespace {

using namespace quorvel;

// In memory where the system offers it: every write of the file is pushed to the disk.
std::string ScratchPath() {
    const std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return folder + "/quorvel-settings-fuzz-" + std::to_string(::getpid()) + ".ini";
}

// The numbers and flags; texts pass through the file's code page and need not come back
// byte for byte.
bool Same(const AppOptions& a, const AppOptions& b) {
    return a.show == b.show && a.decPoint1 == b.decPoint1 && a.decPoint2 == b.decPoint2 &&
           a.screenTop == b.screenTop && a.screenLeft == b.screenLeft &&
           a.startWidth == b.startWidth && a.saveStart == b.saveStart &&
           a.saveColumns == b.saveColumns && a.cutFile == b.cutFile && a.clearCnt == b.clearCnt &&
           a.cutCnt == b.cutCnt && a.positions == b.positions && a.showBaner == b.showBaner &&
           a.showHint == b.showHint && a.chartTime == b.chartTime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const RegionalSettings regional = RegionalSettings::Polish();
    ProfileFile file(path);
    AppOptions first;
    if (!LoadOptions(file, regional, first)) std::abort();
    if (first.chartTime < 0 || first.chartTime >= 86400) std::abort();
    if (!SaveOptions(file, regional, first)) std::abort();
    AppOptions second;
    if (!LoadOptions(file, regional, second) || !Same(first, second)) std::abort();
    return 0;
}
