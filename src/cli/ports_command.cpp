// quorvel-cli ports: the serial ports the window's list shows, the built-in demo module last.
#include <ostream>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "serial/serial_driver.h"
#include "sim/demo_port.h"

namespace quorvel {

int PortsCommand(CliSession& s, const CliOptions&) {
    TscComm& com = s.Link().com;
    com.Update();
    for (int i = 0; i < com.DeviceCount(); ++i) {
        const TscDevice* device = com.GetDevice(i);
        const bool demo = device->PortName == kDemoPortName;
        s.out << device->NameFriendly << '\t'
              << (demo ? "built-in demo module" : SystemPortPath(device->PortName)) << '\n';
    }
    return kExitOk;
}

}  // namespace quorvel
