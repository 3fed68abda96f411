#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "serial/tsc_custom_comm.h"

namespace quorvel {

// A port the program provides itself (the demo module): listed after the system's ports
// under its number, opened through `open` instead of the system.
struct BuiltInPort {
    std::string name;
    uint16_t number;
    std::function<DriverOpenResult()> open;
};

// A serial port chosen by number from the device list: COM3 on Windows; on Linux a number
// that follows the device's name (see EnumSerialPorts). Built-in ports come last.
class TscCustomSerialComm : public TscCustomComm {
  public:
    explicit TscCustomSerialComm(GuiThread& gui, const Clock& clock = SystemClock::Shared());

    uint16_t ComPortNo() const { return fComPortNo; }
    // Closes an open port, takes the number, reopens under the new name, tells listeners.
    void SetComPortNo(uint16_t value);
    TComPort ComPort() const;
    void SetComPort(TComPort value);

    // A device path to open instead of the numbered port (the command line's --port
    // /dev/pts/7 or \\.\COM12); empty returns to the number.
    void SetPortPath(const std::string& path) { fPortPath = path; }

    // The entry of the device list whose number is ComPortNo, or -1.
    int DeviceIndex() const override;
    void SetDeviceIndex(int Value) override;
    // Rebuilds the device list from the system and tells listeners.
    void Update() override;

    std::string ComName() const override;

    // Adds a port of the program's own to the device list, from the next load on.
    void AddBuiltInPort(BuiltInPort port);

  protected:
    DriverOpenResult CreateDeviceHandle() override;
    void DeviceListLoad() override;
    int BuiltInDeviceCount() const override { return static_cast<int>(builtIn_.size()); }

  private:
    uint16_t fComPortNo = 1;
    std::string fPortPath;
    std::vector<BuiltInPort> builtIn_;
};

// The component the main window and the command line own, configured by them.
class TscComm final : public TscCustomSerialComm {
  public:
    explicit TscComm(GuiThread& gui, const Clock& clock = SystemClock::Shared())
        : TscCustomSerialComm(gui, clock) {}
};

}  // namespace quorvel
