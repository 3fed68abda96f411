/*
 * Checks how serial ports are found and ordered. Registry values and sorted insertion are fed by
 * hand. On Linux, port numbers are derived from device names, and a scan runs over a temporary
 * folder tree built to look like the system's tty class folder and its by-id link folder. Names
 * collects the display names of a ScanList so each test compares the whole order at once.
 */
#include "serial/port_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace quorvel {
namespace {

std::vector<std::string> Names(const ScanList& list) {
    std::vector<std::string> names;
    for (const ScanEntry& e : list) names.push_back(e.name);
    return names;
}

TEST(PortScan, RegistryValuesOrderedByNumber) {
    ScanList list;
    // Per the expectation, values are trimmed and upper-cased ("com1" becomes COM1, " COM12 "
    // becomes COM12). A name already listed is dropped, and so is anything not COM followed by
    // digits only: COMX, LPT1, COM, COM4a. The rest come back in number order, not insertion
    // order.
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
    // An identical entry is added only once. An entry whose number equals the last number in the
    // list is ignored. Any other entry goes in front of the first entry with a greater number, so
    // COM5bis lands right after COM5.
    InsertPortSorted(list, {"COM5", "a", 5, {}});
    InsertPortSorted(list, {"COM2", "b", 2, {}});
    InsertPortSorted(list, {"COM9", "c", 9, {}});
    InsertPortSorted(list, {"COM2", "b", 2, {}});     // the same entry
    InsertPortSorted(list, {"COM9bis", "d", 9, {}});  // the last number again: nothing
    InsertPortSorted(list, {"COM5bis", "e", 5, {}});  // placed before the first greater
    EXPECT_EQ(Names(list), (std::vector<std::string>{"COM2", "COM5", "COM5bis", "COM9"}));
}

#ifndef _WIN32
TEST(PortScan, LinuxNumbersFollowTheName) {
    const struct {
        const char* name;
        int number;
    } rows[] = {{"ttyS0", 1},      {"ttyS10", 11},    {"ttyUSB0", 1001}, {"ttyUSB1", 1002},
                {"ttyACM3", 2004}, {"ttyAMA0", 3001}, {"rfcomm2", 3003}, {"ttyUSB12345", 1999}};
    // Each family gets its own thousand, with the device index plus one added to it. An index too
    // large for that thousand stops at its top: ttyUSB12345 gives 1999.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PortNumber(row.name), row.number);
    }
}

// A USB adapter is opened by its stable by-id name and shown with its tag; the rest by
// /dev/NAME. A tree of the system's folders made for the test.
TEST(PortScan, LinuxAdaptersByTheirStableNames) {
    namespace fs = std::filesystem;
    // The process id keeps parallel test runs from sharing one tree.
    const fs::path root = fs::temp_directory_path() / ("quorvel-ports-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "dev");
    // Each tty gets a device/driver folder in the class tree and a file under dev. Both sides are
    // needed for the tty to be listed.
    for (const char* tty : {"ttyS0", "ttyUSB0", "ttyUSB1", "ttyACM0"}) {
        fs::create_directories(root / "class" / tty / "device" / "driver");
        std::ofstream(root / "dev" / tty).put('\n');
    }
    fs::create_directories(root / "by-id");
    // One link is absolute and one is relative to the by-id folder; both must resolve to their
    // tty.
    fs::create_symlink(root / "dev" / "ttyUSB1",
                       root / "by-id" / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    fs::create_symlink("../dev/ttyACM0", root / "by-id" / "usb-Arduino_Uno_7523-if00");
    const ScanList list =
        EnumSerialPortsIn((root / "class").string(), (root / "by-id").string(), true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"ttyS0", "ttyUSB0", "ttyUSB1 (A50285BI)",
                                                     "ttyACM0 (7523)"}));
    ASSERT_EQ(list.size(), 4u);
    // A tty with no by-id link keeps a /dev/NAME path, taken from /dev itself rather than from the
    // test tree.
    EXPECT_EQ(list[1].path, "/dev/ttyUSB0");
    EXPECT_EQ(list[2].path,
              (root / "by-id" / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string());
    // The number still comes from the tty name, so the adapter keeps its place in the order.
    EXPECT_EQ(list[2].number, 1002);
    // The tag is the last underscore-separated word before the interface suffix. A name without
    // that shape comes back whole.
    EXPECT_EQ(AdapterTag("usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0"),
              "Controller");
    EXPECT_EQ(AdapterTag("pci-serial"), "pci-serial");
    fs::remove_all(root);
}
#endif

}  // namespace
}  // namespace quorvel
