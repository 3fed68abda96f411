/*
 * Builds the port list from registry values: AddRegistryPort normalises one value's data and
 * checks it, then InsertPortSorted places the entry by its number. Entries are skipped by their
 * name in AddRegistryPort and by name and value in InsertPortSorted.
 */
#include "serial/port_scan.h"

#include <algorithm>
#include <cctype>

namespace quorvel {

void InsertPortSorted(ScanList& list, ScanEntry entry) {
    for (const ScanEntry& e : list) {
        if (e.name == entry.name && e.value == entry.value) return;
    }
    // When the list is empty or the entry's number is above the last one, it is appended without a
    // search.
    if (list.empty() || list.back().number < entry.number) {
        list.push_back(std::move(entry));
        return;
    }
    const auto greater = std::find_if(list.begin(), list.end(),
                                      [&](const ScanEntry& e) { return e.number > entry.number; });
    // No greater number exists only when the last entry has the same number, and then the entry is
    // dropped.
    if (greater != list.end()) list.insert(greater, std::move(entry));
}

void AddRegistryPort(ScanList& list, const std::string& valueName, const std::string& data,
                     bool withValueNames) {
    std::string s = data;
    // Blanks are every byte up to 32, control characters included; " com12 " becomes "COM12",
    // number 12.
    const auto blank = [](unsigned char c) { return c <= 32; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    s.erase(s.begin(),
            std::find_if(s.begin(), s.end(), [&](unsigned char c) { return !blank(c); }));
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (s.rfind("COM", 0) != 0) return;
    for (const ScanEntry& e : list) {
        if (e.name == s) return;
    }
    const std::string digits = s.substr(3);
    // At most nine digits keeps std::stoi within int, so it cannot throw here.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c); })) {
        return;
    }
    InsertPortSorted(
        list, ScanEntry{s, withValueNames ? valueName : std::string(), std::stoi(digits), {}});
}

}  // namespace quorvel
