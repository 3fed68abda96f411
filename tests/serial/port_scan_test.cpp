#include "serial/port_scan.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

std::vector<std::string> Names(const ScanList& list) {
    std::vector<std::string> names;
    for (const ScanEntry& e : list) names.push_back(e.name);
    return names;
}

TEST(PortScan, RegistryValuesOrderedByNumber) {
    ScanList list;
    AddRegistryPort(list, "\\Device\\Serial2", "COM3", true);
    AddRegistryPort(list, "\\Device\\Serial0", "com1", true);
    AddRegistryPort(list, "\\Device\\VCP0", " COM12 ", true);
    AddRegistryPort(list, "\\Device\\Other", "COM3", true);  // listed already
    AddRegistryPort(list, "\\Device\\X", "COMX", true);
    AddRegistryPort(list, "\\Device\\P", "LPT1", true);
    AddRegistryPort(list, "\\Device\\E", "COM", true);
    AddRegistryPort(list, "\\Device\\S", "COM4a", true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"COM1", "COM3", "COM12"}));
    EXPECT_EQ(list[0].value, "\\Device\\Serial0");
    EXPECT_EQ(list[2].number, 12);
}

TEST(PortScan, InsertPortSorted) {
    ScanList list;
    InsertPortSorted(list, {"COM5", "a", 5});
    InsertPortSorted(list, {"COM2", "b", 2});
    InsertPortSorted(list, {"COM9", "c", 9});
    InsertPortSorted(list, {"COM2", "b", 2});     // the same entry
    InsertPortSorted(list, {"COM9bis", "d", 9});  // the last number again: nothing
    InsertPortSorted(list, {"COM5bis", "e", 5});  // placed before the first greater
    EXPECT_EQ(Names(list), (std::vector<std::string>{"COM2", "COM5", "COM5bis", "COM9"}));
}

#ifndef _WIN32
TEST(PortScan, LinuxNumbersFollowTheName) {
    const struct {
        const char* name;
        int number;
    } rows[] = {{"ttyS0", 1},      {"ttyS10", 11},    {"ttyUSB0", 1001}, {"ttyUSB1", 1002},
                {"ttyACM3", 2004}, {"ttyAMA0", 3001}, {"rfcomm2", 3003}, {"ttyUSB12345", 1999}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PortNumber(row.name), row.number);
    }
}
#endif

}  // namespace
}  // namespace quorvel
