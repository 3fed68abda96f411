#pragma once

#include <string>
#include <vector>

namespace quorvel {

// One serial port found by EnumSerialPorts: its name (COM3, ttyUSB0), what is opened for it
// (the kernel device name of the registry list, or the device path), and its number, the
// key the list is ordered by.
struct ScanEntry {
    std::string name;
    std::string value;
    int number = 0;
    std::string path;  // Linux: what is opened, its stable name where it has one
};
using ScanList = std::vector<ScanEntry>;

// Keeps the list ordered by number: an entry already there, or a second entry with a number
// already there, is not added.
void InsertPortSorted(ScanList& list, ScanEntry entry);

// One value of the registry's serial device list: its data (COM3, " com12 ") names the port,
// its name is the kernel device. Anything that is not COM followed by a decimal number, and
// a port already listed, is left out.
void AddRegistryPort(ScanList& list, const std::string& valueName, const std::string& data,
                     bool withValueNames);

// The serial ports present. Windows: the values of
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM. Linux: the entries of /sys/class/tty
// that have a device driver (a ttyS only with a real UART), numbered by name (ttyS0 1,
// ttyUSB0 1001, ttyACM0 2001, the rest from 3001) and ordered by number. A USB adapter is
// opened by its stable /dev/serial/by-id name (the same adapter may come back as another
// ttyUSB) and shown with the tag that name ends in: "ttyUSB0 (A50285BI)"; the rest are
// opened as /dev/NAME.
ScanList EnumSerialPorts(bool withValueNames);

// Linux: the ports of `ttyFolder` (as /sys/class/tty), with the stable names of `byIdFolder`.
ScanList EnumSerialPortsIn(const std::string& ttyFolder, const std::string& byIdFolder,
                           bool withValueNames);

// Linux: the adapter's own tag in a by-id name, its serial number where the name has one
// ("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" gives "A50285BI").
std::string AdapterTag(const std::string& byIdName);

// Linux: a port's number follows its name, so that the same number always means the same
// device when an adapter comes or goes between two looks at the list.
int PortNumber(const std::string& name);

}  // namespace quorvel
