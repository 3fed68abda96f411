#pragma once

#include <QComboBox>
#include <functional>
#include <optional>
#include <string>

namespace quorvel {

class TscComm;
class TscBaseIO;

// The port list box: shows the serial component's device list in port-number order with
// the component's port selected, follows every rebuild of the list (listener code 3), and
// sets the component's port when the user picks an entry. Its last entry, "Inny port...",
// asks for any device path (a pseudo-terminal, a name the list does not show), which then
// stays in the list as an entry of its own.
class TscDeviceBox : public QComboBox {
    Q_OBJECT

  public:
    explicit TscDeviceBox(QWidget* parent = nullptr);
    ~TscDeviceBox() override;

    void SetScComm(TscComm* comm);  // binds (nullptr unbinds)
    TscComm* ScComm() const { return fComm; }
    void Reload() { SetScComm(fComm); }

    // The port chosen, as the settings keep it: the list's name of a port (COM3, Symulator),
    // on Linux its device path, or the path typed; empty when none is.
    std::string ChosenPort() const;
    // Chooses the port ChosenPort gave: its entry, or a path of its own when the list does
    // not have it (a port not there yet is still the one to connect to).
    void ChoosePort(const std::string& port);
    // Asks for a device path; nothing when the user cancels. A dialog unless replaced.
    std::function<std::optional<QString>()> AskForPath;

  private:
    void CommNotify(TscBaseIO* sender, int code);
    void Picked(int index);
    void UsePath(const std::string& path);
    int OtherPortIndex() const { return count() - 1; }
    int PathIndex() const { return typedPath_.empty() ? -1 : count() - 2; }

    TscComm* fComm = nullptr;
    std::string typedPath_;  // the path of the entry of its own, when there is one
};

}  // namespace quorvel
