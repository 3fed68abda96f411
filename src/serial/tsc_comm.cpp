/*
 * Implements a serial component that selects its port by number. ComName resolves the name to
 * open: an explicit path first, then the device-list record whose Data equals the number, then
 * "COM" plus the number. CreateDeviceHandle opens a built-in port whose name matches and otherwise
 * asks the system. DeviceListLoad merges the scanned system ports and the built-in ports into the
 * parent's sorted list. Changing the port number closes and reopens the port and notifies
 * listeners.
 */
#include "serial/tsc_comm.h"

#include "serial/port_scan.h"

namespace quorvel {

TscCustomSerialComm::TscCustomSerialComm(GuiThread& gui, const Clock& clock)
    : TscCustomComm(gui, clock) {
    SetComPort(TComPort::cpCOM1);
    SetBaudRate(19200);
    SetByteSize(8);
    SetParity(TParity::pNone);
    SetStopBits(TStopBits::sbOne);
    SetStreamProtocol(TStreamProtocol::spHardware);
    SetEventChar(0);
}

void TscCustomSerialComm::SetComPortNo(uint16_t value) {
    // Active is read before deactivating so the port is reopened only if it was open; the reopen
    // picks up the new number through ComName.
    const bool wasActive = Active();
    SetActive(false);
    fComPortNo = value;
    SetActive(wasActive);
    DoNotify(kListenerChanged);
}

TComPort TscCustomSerialComm::ComPort() const {
    // Port numbers 1 to 8 map to cpCOM1 through cpCOM8 by enum position; any other number, such as
    // 12, reports cpCOMxx, which SetComPort ignores because it carries no number.
    if (fComPortNo >= 1 && fComPortNo <= 8) return static_cast<TComPort>(fComPortNo - 1);
    return TComPort::cpCOMxx;
}

void TscCustomSerialComm::SetComPort(TComPort value) {
    if (value == TComPort::cpCOMxx) return;
    SetComPortNo(static_cast<uint16_t>(static_cast<int>(value) + 1));
}

int TscCustomSerialComm::DeviceIndex() const {
    for (int i = 0; i < DeviceCount(); ++i) {
        if (GetDevice(i)->Data == fComPortNo) return i;
    }
    return -1;
}

void TscCustomSerialComm::SetDeviceIndex(int Value) {
    const TscDevice* device = GetDevice(Value);
    if (device != nullptr) SetComPortNo(static_cast<uint16_t>(device->Data));
}

void TscCustomSerialComm::Update() {
    // Clearing first makes GetDeviceList reload even when system ports are already listed, since
    // an empty list never exceeds the built-in count.
    ClearDeviceList();
    GetDeviceList();
    DoNotify(kListenerChanged);
}

std::string TscCustomSerialComm::ComName() const {
    if (!fPortPath.empty()) return fPortPath;
    const int index = DeviceIndex();
    if (index >= 0) return GetDevice(index)->PortName;
    return "COM" + std::to_string(fComPortNo);
}

DriverOpenResult TscCustomSerialComm::CreateDeviceHandle() {
    const std::string name = ComName();
    // A built-in port takes precedence over a system port with the same name.
    for (const BuiltInPort& port : builtIn_) {
        if (port.name == name) return port.open();
    }
    return OpenSystemSerialPort(name);
}

void TscCustomSerialComm::DeviceListLoad() {
    for (const ScanEntry& entry : EnumSerialPorts(true)) {
        auto device = std::make_unique<TscDevice>();
        device->NameFriendly = entry.name;
        device->NameDeviceDos = entry.name;
        device->NamePDO = entry.value;
        device->Data = entry.number;
        device->PortName = entry.path.empty() ? entry.name : entry.path;
        // System ports are added first, so a built-in port whose number is already taken is
        // rejected by AddDevice and left out of the list.
        AddDevice(std::move(device));
    }
    for (const BuiltInPort& port : builtIn_) {
        auto device = std::make_unique<TscDevice>();
        device->NameFriendly = port.name;
        device->NameDeviceDos = port.name;
        device->Data = port.number;
        device->PortName = port.name;
        AddDevice(std::move(device));
    }
}

void TscCustomSerialComm::AddBuiltInPort(BuiltInPort port) {
    builtIn_.push_back(std::move(port));
}

}  // namespace quorvel
