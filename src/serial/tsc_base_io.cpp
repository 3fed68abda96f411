/*
 * Implements TscBaseIO's listener registry, error dispatch and ordered device list. Listeners are
 * keyed by an owner pointer and called in the order they were added. Received bytes go straight to
 * OnAfterReceive. A fatal error first passes through OnFatalError, which may suppress it, and is
 * then either thrown as EComponentError or handed to ShowErrorBox. Subclasses fill the list
 * through DeviceListLoad and AddDevice, which keep the records sorted by Data with each Index
 * equal to its position.
 */
#include "serial/tsc_base_io.h"

#include <algorithm>
#include <iostream>

namespace quorvel {

TscBaseIO::TscBaseIO() {
    // Until it is replaced, a message that is only to be shown is written to standard error with a
    // newline.
    ShowErrorBox = [](const std::string& message) { std::cerr << message << '\n'; };
}

TscBaseIO::~TscBaseIO() = default;

void TscBaseIO::NotifyAdd(const void* owner, TscNotifyEvent event) {
    for (const Listener& l : listeners_) {
        if (l.owner == owner) return;
    }
    listeners_.push_back(Listener{owner, std::move(event)});
}

void TscBaseIO::NotifyDelete(const void* owner) {
    const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                 [owner](const Listener& l) { return l.owner == owner; });
    if (it != listeners_.end()) listeners_.erase(it);
}

void TscBaseIO::DoNotify(int Code) {
    // A listener may add or remove listeners: walk a copy.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& l : listeners) l.event(this, Code);
}

void TscBaseIO::DoReceive(const uint8_t* Buffer, uint32_t Len) {
    if (OnAfterReceive) OnAfterReceive(this, Buffer, Len);
}

void TscBaseIO::DoFatalError(uint32_t ErrorCode, uint32_t Detail, bool ShowOnly,
                             const std::string& ErrorMsg) {
    // With no handler, the error is thrown unless ShowOnly is set, in which case it is shown; a
    // handler that clears raise makes the error neither thrown nor shown.
    bool raise = true;
    if (OnFatalError) OnFatalError(this, ErrorCode, Detail, ErrorMsg, raise);
    if (!raise) return;
    if (!ShowOnly) throw EComponentError(ErrorMsg);
    if (ShowErrorBox) ShowErrorBox(ErrorMsg);
}

const TscDevice* TscBaseIO::GetDevice(int index) const {
    if (index < 0 || index >= DeviceCount()) return nullptr;
    return devices_[static_cast<size_t>(index)].get();
}

int TscBaseIO::IndexOfDevice(const TscDevice* device) const {
    for (int i = 0; i < DeviceCount(); ++i) {
        if (devices_[static_cast<size_t>(i)].get() == device) return i;
    }
    return -1;
}

std::vector<std::string> TscBaseIO::GetDeviceList() {
    // The list is reloaded only while it holds no system ports: with one built-in port and a list
    // of one entry, it is cleared and loaded again; an empty list with no built-ins is reloaded
    // too.
    if (DeviceCount() <= BuiltInDeviceCount()) {
        ClearDeviceList();
        DeviceListLoad();
    }
    std::vector<std::string> names;
    for (const auto& d : devices_) names.push_back(d->NameFriendly);
    return names;
}

int TscBaseIO::AddDevice(std::unique_ptr<TscDevice> device) {
    device->Parent = this;
    auto position = devices_.end();
    // When Data values arrive in ascending order the record is appended; otherwise the search
    // always finds a record, because the last one qualifies; an equal Data returns -1 and discards
    // the new record.
    if (!devices_.empty() && devices_.back()->Data >= device->Data) {
        position = std::find_if(devices_.begin(), devices_.end(),
                                [&](const auto& d) { return d->Data >= device->Data; });
        if ((*position)->Data == device->Data) return -1;
    }
    const int index = static_cast<int>(position - devices_.begin());
    devices_.insert(position, std::move(device));
    // Every record from the insertion point on shifts by one: with Data 1, 3, 5, adding 4 lands at
    // index 2 and renumbers indices 2 and 3.
    for (size_t i = static_cast<size_t>(index); i < devices_.size(); ++i) {
        devices_[i]->Index = static_cast<int>(i);
    }
    return index;
}

}  // namespace quorvel
