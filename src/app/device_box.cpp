/*
 * A combo box that mirrors a TscComm's device list and writes the user's choice back to it.
 * SetScComm rebuilds the entries with signals blocked, in this order: the devices, then any typed
 * path, then "Inny port...". It also registers a listener that rebuilds the box again on
 * kListenerChanged. Reload simply rebinds the same component. User picks go through Picked, which
 * either sets a device index or asks for a path. A typed path is kept in typedPath_ and sits
 * second to last in the box, which PathIndex relies on.
 */
#include "app/device_box.h"

#include <QInputDialog>

#include "app/widget_kit.h"
#include "serial/tsc_comm.h"

namespace quorvel {

TscDeviceBox::TscDeviceBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, &TscDeviceBox::Picked);
    // The default prompt is prefilled with the current typed path and its answer is trimmed; a
    // cancel or an empty answer gives nullopt.
    AskForPath = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString path =
            QInputDialog::getText(window(), Text("Inny port"), Text("Ścieżka urządzenia:"),
                                  QLineEdit::Normal, QString::fromStdString(typedPath_), &ok)
                .trimmed();
        if (!ok || path.isEmpty()) return std::nullopt;
        return path;
    };
}

TscDeviceBox::~TscDeviceBox() {
    // Unregisters from the component, so it no longer calls this box.
    if (fComm != nullptr) fComm->NotifyDelete(this);
}

void TscDeviceBox::SetScComm(TscComm* comm) {
    // Keeps the rebuild's clear, addItem and setCurrentIndex from emitting the box's change
    // signals.
    const QSignalBlocker quiet(this);
    clear();
    setCurrentIndex(-1);
    // The old listener is dropped before the new one is added, so a Reload of the same component
    // leaves a single registration.
    if (fComm != nullptr) fComm->NotifyDelete(this);
    if (comm != nullptr) {
        for (const std::string& name : comm->GetDeviceList()) addItem(QString::fromStdString(name));
        if (!typedPath_.empty()) addItem(QString::fromStdString(typedPath_));
        addItem(Text("Inny port..."));
        // For example, with 3 devices and a typed path there are 5 entries, and the path entry at
        // index 3 is selected.
        setCurrentIndex(typedPath_.empty() ? comm->DeviceIndex() : PathIndex());
        comm->NotifyAdd(this, [this](TscBaseIO* sender, int code) { CommNotify(sender, code); });
    }
    fComm = comm;
}

void TscDeviceBox::CommNotify(TscBaseIO*, int code) {
    if (code == kListenerChanged) Reload();
}

void TscDeviceBox::Picked(int index) {
    if (fComm == nullptr) return;
    if (index == OtherPortIndex()) {
        if (const std::optional<QString> path = AskForPath()) {
            UsePath(path->toStdString());
        } else {
            Reload();  // back to the port chosen before
        }
    } else if (index != PathIndex()) {
        // Clearing the typed path in both places first means the rebuild triggered by
        // SetDeviceIndex leaves out the path entry.
        fComm->SetPortPath({});
        typedPath_.clear();
        fComm->SetDeviceIndex(index);  // tells the listeners: the box reloads from it
    }
}

void TscDeviceBox::UsePath(const std::string& path) {
    // Stored before Reload, so the rebuild adds this path's entry and selects it.
    typedPath_ = path;
    fComm->SetPortPath(path);
    Reload();
}

std::string TscDeviceBox::ChosenPort() const {
    if (!typedPath_.empty()) return typedPath_;
    if (fComm == nullptr) return {};
    const TscDevice* device = fComm->GetDevice(fComm->DeviceIndex());
    return device != nullptr ? device->PortName : std::string();
}

void TscDeviceBox::ChoosePort(const std::string& port) {
    if (fComm == nullptr || port.empty()) return;
    // A saved name that matches a device's PortName goes through Picked as if the user chose it; a
    // name with no match is kept as a typed path.
    for (int i = 0; i < fComm->DeviceCount(); ++i) {
        if (fComm->GetDevice(i)->PortName == port) {
            Picked(i);
            return;
        }
    }
    UsePath(port);
}

}  // namespace quorvel
