#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/alarm_watch.h"
#include "control/connection_control.h"
#include "control/measurement_fan_out.h"
#include "link/frame_interpreter.h"
#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "link/measurement_set.h"
#include "link/param_commands.h"
#include "publish/influx_writer.h"
#include "publish/link_publishing.h"
#include "record/csv_recorder.h"
#include "regional/date_time_text.h"
#include "serial/tsc_comm.h"
#include "sync/gui_thread.h"

namespace quorvel {

// The owner's parameter fields, watched on their way: the module's firmware answer is also
// told to the connection control, which checks the module's identity with it after a
// reconnect, and each parameter's last answer is kept, the old value of a write.
class AnswerWatch final : public ParamFieldSink {
  public:
    AnswerWatch(ParamFieldSink& fields, ConnectionControl& connection)
        : fields_(fields), connection_(connection) {}
    int ParamDecimals() const override { return fields_.ParamDecimals(); }
    void ShowParamText(ParamCode code, const std::string& text) override {
        lastRead_[code] = text;
        fields_.ShowParamText(code, text);
    }
    void SelectParamItem(ParamCode code, uint32_t index) override {
        if (const ParamField* field = FindParamField(code)) {
            lastRead_[code] = ParamValueText(*field, index);
        }
        fields_.SelectParamItem(code, index);
    }
    void ShowFirmware(const std::string& text) override {
        fields_.ShowFirmware(text);
        connection_.FirmwareAnswered(text);
    }
    // Every parameter the module has told, by its field's name, in code order.
    std::vector<std::pair<std::string, std::string>> Answers() const {
        std::vector<std::pair<std::string, std::string>> answers;
        for (const auto& [code, text] : lastRead_) {
            const ParamField* field = FindParamField(code);
            answers.emplace_back(field ? field->name : "kod " + std::to_string(code), text);
        }
        return answers;
    }
    // The module's last answer for `code`, "?" when it has not been asked.
    std::string LastRead(ParamCode code) const {
        const auto known = lastRead_.find(code);
        return known == lastRead_.end() ? "?" : known->second;
    }

  private:
    ParamFieldSink& fields_;
    ConnectionControl& connection_;
    std::map<ParamCode, std::string> lastRead_;
};

// Everything one link to a module consists of, wired together: the port, the receiver and
// interpreter, the measurement set, the recorder, the commands, the connection control and
// the consumers of its measurements. The main window owns one, and so does the command line.
// The port is set up for the module's line: 115200 baud, 8 data bits, no parity, one stop
// bit, no flow control.
//
// Thread safety: GUI thread only (see TscComm for the port's worker threads).
// The steady clock in seconds: the clock of silences.
double SteadySeconds();

class DeviceLink : private MeasurementRecorder, private Transmitter {
  public:
    // `clock` stamps every frame as the port reads it.
    DeviceLink(GuiThread& gui, ParamFieldSink& fields, const Clock& clock,
               const RegionalSettings& regional);
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    LinkState state;
    MeasurementSet measurements;
    CsvRecorder recorder;
    TscComm com;
    ParamCommands commands;
    FrameInterpreter interpreter;
    FrameReceiver receiver;
    ConnectionControl connection;

    // Every measurement goes to the recorder, the alarms, the publishing and the database
    // while there are, then to what the front end added.
    MeasurementFanOut consumers;
    std::unique_ptr<LinkPublishing> publishing;  // set by the front end, when it publishes
    std::unique_ptr<LinkInflux> influx;          // the same, when it writes to a database
    // Publishing from now on: every alarm rule's state goes to the broker at once, retained,
    // whenever the publishing starts, before or after the rules.
    void StartPublishing(LinkPublishing::Options options, const LocalDateTime& now);
    AlarmWatch alarms;
    // Measurements received since the link was made.
    uint64_t MeasurementCount() const { return measurementCount_; }

  private:
    void RecordMeasurement(const MeasurementSet& m) override;
    void SendData(const uint8_t* data, size_t count) override;
    // A write's event text: "umin1: 0,00 -> 10,5", or the action's name.
    std::string WrittenText(ParamCode code, const std::string& value) const;

    AnswerWatch fields_;
    uint64_t measurementCount_ = 0;
};

}  // namespace quorvel
