#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

std::string AdapterTag(const std::string& byIdName) {
    std::string core = byIdName;
    if (core.rfind("usb-", 0) == 0) core.erase(0, 4);
    const size_t interface = core.rfind("-if");
    if (interface != std::string::npos && interface > 0) core.erase(interface);
    const size_t last = core.rfind('_');
    return last == std::string::npos ? core : core.substr(last + 1);
}

namespace {

// The by-id links of `folder`, by the kernel name of the device each points to.
std::map<std::string, std::string> StableNames(const std::string& folder) {
    std::map<std::string, std::string> names;
    std::error_code error;
    for (const fs::directory_entry& link : fs::directory_iterator(folder, error)) {
        const fs::path target = fs::canonical(link.path(), error);
        if (error) continue;
        const std::string device = target.filename().string();
        // Two links to one device (an adapter with two names): the first by name stays.
        const auto [at, added] = names.emplace(device, link.path().string());
        if (!added && link.path().string() < at->second) at->second = link.path().string();
    }
    return names;
}

}  // namespace

ScanList EnumSerialPorts(bool withValueNames) {
    return EnumSerialPortsIn("/sys/class/tty", "/dev/serial/by-id", withValueNames);
}

ScanList EnumSerialPortsIn(const std::string& ttyFolder, const std::string& byIdFolder,
                           bool withValueNames) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(ttyFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (!fs::exists(entry.path() / "device" / "driver", error)) continue;
        if (name.rfind("ttyS", 0) == 0 && !HasRealUart(entry.path())) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), ListedBefore);
    const std::map<std::string, std::string> stable = StableNames(byIdFolder);
    ScanList list;
    for (const std::string& name : names) {
        // Two of the rest with the same number at the end: the second takes the next free one.
        int number = PortNumber(name);
        if (!list.empty() && list.back().number >= number) number = list.back().number + 1;
        ScanEntry entry{name, withValueNames ? "/dev/" + name : std::string(), number,
                        "/dev/" + name};
        if (const auto link = stable.find(name); link != stable.end()) {
            entry.path = link->second;
            entry.name += " (" + AdapterTag(fs::path(link->second).filename().string()) + ")";
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace quorvel
