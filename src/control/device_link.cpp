/*
 * Builds one link by wiring its members together. The port is set to the module's line, and each
 * received chunk goes to the receiver with the time the port read it. Link events and parameter
 * writes become alarm marks, and a write also becomes an audit entry. Each measurement is fanned
 * out to the recorder, then the alarms, then publishing and the database. The recorder's
 * ModuleFacts pulls the port, firmware and last answers whenever it asks for them.
 */
#include "control/device_link.h"

#include <chrono>

#include "seal/audit_log.h"
#include "sim/demo_port.h"

namespace quorvel {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Members are built in the header's declaration order, not this list's. fields_ is declared last,
// so the interpreter receives a reference to it before it is built.
DeviceLink::DeviceLink(GuiThread& gui, ParamFieldSink& fields, const Clock& clock,
                       const RegionalSettings& regional)
    : recorder(regional),
      com(gui, clock),
      commands(state, *this, regional),
      interpreter(measurements, fields_, *this, regional),
      receiver(state, interpreter),
      connection(state, receiver, com, commands, recorder, regional),
      alarms(recorder, publishing, influx),
      fields_(fields, connection) {
    com.SetBaudRate(115200);
    com.SetByteSize(8);
    com.SetParity(TParity::pNone);
    com.SetStopBits(TStopBits::sbOne);
    com.SetStreamProtocol(TStreamProtocol::spNone);
    com.AddBuiltInPort(BuiltInPort{kDemoPortName, kDemoPortNumber, [] { return OpenDemoPort(); }});
    com.OnAfterReceive = [this](TscBaseIO* c, const uint8_t* buffer, uint32_t received) {
        receiver.scComAfterReceive(c, buffer, received, com.ReceivedAt());
    };
    connection.OnLinkEvent = [this, &clock](EventKind kind, const std::string& text) {
        alarms.Mark(kind, clock.Now(), text);
    };
    // A write to the module is marked with the value before it, as the module last told it.
    commands.OnWritten = [this, &clock](ParamCode code, const std::string& value) {
        // A write to a code without a field is audited under its event text, with an empty old
        // value.
        const ParamField* field = FindParamField(code);
        Audit("parameter", {{"name", field ? field->name : WrittenText(code, value)},
                            {"old", field ? fields_.LastRead(code) : ""},
                            {"new", value},
                            {"port", connection.PortText()}});
        alarms.Mark(EventKind::ParamsWritten, clock.Now(), WrittenText(code, value));
    };
    recorder.ModuleFacts = [this] {
        SealRun facts;
        facts.port = connection.PortText();
        facts.firmware = connection.Firmware();
        facts.parameters = fields_.Answers();
        return facts;
    };
    // Added in this order so the recorder has made its record before the alarms take the
    // measurement, and both run before publishing. Consumers the front end adds later come after
    // all three.
    consumers.Add([this](const MeasurementSet& m) { recorder.RecordMeasurement(m); });
    consumers.Add([this](const MeasurementSet& m) { alarms.Measured(m, SteadySeconds()); });
    consumers.Add([this](const MeasurementSet& m) {
        if (publishing) publishing->Measured(m);
        if (influx) influx->Measured(m);
    });
}

std::string DeviceLink::WrittenText(ParamCode code, const std::string& value) const {
    switch (code) {
        case pcFactoryDefaults:
            return "ustawienia domyślne";
        case pcModeDefaults1:
            return "domyślne zakresy wejścia 1";
        case pcModeDefaults2:
            return "domyślne zakresy wejścia 2";
        default:
            break;
    }
    const ParamField* field = FindParamField(code);
    // For example, a code 7 without a field, never read, written as 3, gives "kod 7: ? -> 3".
    const std::string name = field ? field->name : "kod " + std::to_string(code);
    return name + ": " + fields_.LastRead(code) + " -> " + value;
}

void DeviceLink::StartPublishing(LinkPublishing::Options options, const LocalDateTime& now) {
    // A new publisher replaces any earlier one, and Announce sends every rule's current state to
    // it.
    publishing = std::make_unique<LinkPublishing>(std::move(options));
    alarms.Announce(now);
}

void DeviceLink::RecordMeasurement(const MeasurementSet& m) {
    // Counted before delivery, so a consumer reading MeasurementCount sees this measurement
    // included. The count goes up even when delivery has been stopped.
    ++measurementCount_;
    consumers.Deliver(m);
}

void DeviceLink::SendData(const uint8_t* data, size_t count) {
    com.SendData(data, static_cast<uint32_t>(count));
}

}  // namespace quorvel
