// quorvel-cli monitor and record: the commands that stream the module's measurements until
// their time is up, Ctrl+C, or (record) their number is reached.
#include <ostream>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "timing/hi_res_timer.h"

namespace quorvel {

int MonitorCommand(CliSession& s, const CliOptions& o) {
    if (!s.StartPublishing(o)) return kExitUsage;
    if (!s.Connect(o.port, o.keepConnection)) return kExitNoPort;
    s.WatchEvents(o);
    DeviceLink& link = s.Link();
    Readouts readouts;
    // Readouts only once the module has measured something: zeros are no reading.
    bool measured = false;
    const FanOutConsumer seen(link.consumers, [&](const MeasurementSet&) { measured = true; });
    const auto show = TickOnGuiThread(s.Loop(), 0.04, [&] {
        if (link.state.Connected && measured) {
            s.out << ReadoutLine(readouts, link.measurements, o.decimals, s.Regional()) << '\n';
        }
    });
    s.Serve(DeadlineAfter(o.seconds), [] { return false; });
    show->Stop();
    return s.FinishStream(o.port);
}

int RecordCommand(CliSession& s, const CliOptions& o) {
    DeviceLink& link = s.Link();
    CsvRecorder& recorder = link.recorder;
    recorder.Options() = o.recorder;
    recorder.file_name_editChange(o.file);
    recorder.file_cntChange(o.splitIndex);
    if (!s.StartPublishing(o)) return kExitUsage;
    if (!s.Connect(o.port, o.keepConnection)) return kExitNoPort;
    std::ostream& err = s.err;
    // Lost records are told when the losing starts and when writing works again.
    recorder.OnWriteFailing = [&] {
        err << "quorvel-cli: " << o.file << ": cannot write: " << recorder.WriteFailure()
            << "; records are being lost\n";
    };
    recorder.OnWritingAgain = [&] {
        err << "quorvel-cli: " << o.file << ": writing again, " << recorder.LostInFailure()
            << " records lost\n";
    };
    recorder.OnFileMadeAnew = [&](uint64_t rewritten) {
        err << "quorvel-cli: " << recorder.OpenFileName()
            << ": deleted while recording; made anew with its header and the " << rewritten
            << " records since the last look\n";
    };
    recorder.OnSealFailing = [&](const std::string& reason) {
        err << "quorvel-cli: " << o.file << ": the seal cannot be written: " << reason
            << "; the records go on\n";
    };
    recorder.OnManyLines = [&] {
        err << "quorvel-cli: " << recorder.OpenFileName() << ": more than " << kSpreadsheetRows
            << " lines, more than a spreadsheet opens; split the recording (--split) or read it"
               " with 'quorvel-cli stats' or the window's viewer\n";
    };
    recorder.save_buttonClick();
    link.alarms.Mark(EventKind::RecordStart, s.Now(), "zapis rozpoczęty (quorvel-cli)");
    s.WatchEvents(o);
    // The records are on the disk before the command ends: a disk that fails after the
    // write is told. A stuck one is waited for a few seconds, and said so.
    const auto stopRecording = [&] {
        if (!recorder.RecordingActive()) return;
        link.alarms.Mark(EventKind::RecordStop, s.Now(), "zapis zakończony");
        recorder.PushNow(std::chrono::seconds(5), [&] {
            err << "quorvel-cli: " << o.file << ": waiting for the disk to take the last records\n";
        });
        recorder.save_buttonClick();
    };
    uint64_t frames = 0;
    {
        // The measurement that completes the count is the last one recorded and published,
        // even when more came in the same delivery.
        const FanOutConsumer counter(link.consumers, [&](const MeasurementSet&) {
            if (o.frames && ++frames == *o.frames) link.consumers.StopAfterThis();
        });
        const auto flush = TickOnGuiThread(s.Loop(), 1.0, [&] { recorder.FlushTick(); });
        s.Serve(DeadlineAfter(o.seconds), [&] { return o.frames && frames >= *o.frames; });
        flush->Stop();
    }
    stopRecording();
    recorder.OnWriteFailing = nullptr;
    recorder.OnWritingAgain = nullptr;
    recorder.OnFileMadeAnew = nullptr;
    recorder.OnManyLines = nullptr;
    recorder.OnSealFailing = nullptr;
    const int status = s.FinishStream(o.port);
    if (status != kExitOk || recorder.LostRecords() == 0) return status;
    err << "quorvel-cli: " << o.file << ": " << recorder.LostRecords()
        << " records could not be written\n";
    return kExitNotWritten;
}

}  // namespace quorvel
