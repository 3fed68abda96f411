#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "serial/port_scan.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Where a tty family stands in the list: on-board ports, USB adapters, modems, the rest.
int FamilyRank(const std::string& name) {
    if (name.rfind("ttyS", 0) == 0) return 0;
    if (name.rfind("ttyUSB", 0) == 0) return 1;
    if (name.rfind("ttyACM", 0) == 0) return 2;
    return 3;
}

// The number at the end of a device name (ttyUSB12 gives 12), or -1.
int NameNumber(const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    const std::string tail = name.substr(digits);
    return tail.empty() || tail.size() > 3 ? -1 : std::stoi(tail);
}

}  // namespace

int PortNumber(const std::string& name) {
    const int n = NameNumber(name);
    return FamilyRank(name) * 1000 + (n >= 0 && n < 999 ? n + 1 : 999);
}

namespace {

bool ListedBefore(const std::string& a, const std::string& b) {
    return std::pair(PortNumber(a), a) < std::pair(PortNumber(b), b);
}

// An 8250 port whose UART type reads 0 is a placeholder the kernel makes for every
// possible on-board port; it has no hardware behind it.
bool HasRealUart(const fs::path& tty) {
    std::ifstream type(tty / "type");
    int value = -1;
    return !(type >> value) || value != 0;
}

}  // namespace

ScanList EnumSerialPorts(bool withValueNames) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/sys/class/tty", error)) {
        const std::string name = entry.path().filename().string();
        if (!fs::exists(entry.path() / "device" / "driver", error)) continue;
        if (name.rfind("ttyS", 0) == 0 && !HasRealUart(entry.path())) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), ListedBefore);
    ScanList list;
    for (const std::string& name : names) {
        // Two of the rest with the same number at the end: the second takes the next free one.
        int number = PortNumber(name);
        if (!list.empty() && list.back().number >= number) number = list.back().number + 1;
        list.push_back(ScanEntry{name, withValueNames ? "/dev/" + name : std::string(), number});
    }
    return list;
}

}  // namespace quorvel
