#pragma once

// The alarms of a link and the marks of what happened: the rules evaluated over every
// measurement, and every event written beside the recording and told to the front end.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alarm/alarm_evaluator.h"
#include "alarm/event_line.h"
#include "link/measurement_set.h"
#include "publish/influx_writer.h"
#include "publish/link_publishing.h"
#include "record/csv_recorder.h"

namespace quorvel {

// Each measurement moves the rules on with the values and the time its record carries (whole
// seconds when the recording writes no milliseconds), so that the recording gives the same
// alarms afterwards.
// An event (an alarm beginning or ending, a note, a mark of the recording) goes to the events
// file while recording, to the broker while publishing (PREFIX/event, and an alarm's state to
// PREFIX/alarm/NAME, retained), to the database while writing to one, then to OnEvent.
//
// Thread safety: GUI thread only, as the link delivers there.
class AlarmWatch {
  public:
    // `publishing` and `influx` are the link's, while there are.
    AlarmWatch(CsvRecorder& recorder, const std::unique_ptr<LinkPublishing>& publishing,
               const std::unique_ptr<LinkInflux>& influx)
        : recorder_(recorder), publishing_(publishing), influx_(influx) {}

    // New rules, all of them normal (said to the broker at `now`); silence counted from
    // `clock` (steady seconds).
    void SetRules(std::vector<AlarmRule> rules, const LocalDateTime& now, double clock);
    // Every rule's state to the broker, retained, as of `now`: at the start of publishing.
    void Announce(const LocalDateTime& now);
    const AlarmEvaluator& Evaluator() const { return evaluator_; }

    // A measurement, arrived at `clock`, after the recorder has made its record.
    void Measured(const MeasurementSet& m, double clock);
    // The steady clock between measurements: silences that begin while `linked` (connected,
    // or waiting for a lost port); without a link no silence is counted.
    void Tick(double clock, bool linked);
    // An event of the front end or of the link at `when` (a note, the recording's start).
    void Mark(EventKind kind, const LocalDateTime& when, std::string text);

    // A rule to be shown in alarm: on, or latched (it began and has not been acknowledged,
    // whether or not it has ended since); since when (local seconds).
    bool Raised(size_t rule) const { return evaluator_.On(rule) || latched_[rule].has_value(); }
    double RaisedSince(size_t rule) const {
        return latched_[rule] ? *latched_[rule] : evaluator_.OnSince(rule);
    }
    bool AnyLatched() const;
    // "Potwierdź": each latched rule lets go, with an ack event at `when`.
    void Acknowledge(const LocalDateTime& when);

    // Each event as it is written; `change` for an alarm's beginning or end.
    std::function<void(const RecordingEvent& event, const AlarmChange* change)> OnEvent;

  private:
    // A change of an alarm's state, caused by the measurement of time `measured` when it was
    // caused by one.
    void Tell(const AlarmChange& change, const LocalDateTime& measured);

    // The event to the events file, the broker and OnEvent.
    void Write(const RecordingEvent& event, const AlarmChange* change);

    CsvRecorder& recorder_;
    const std::unique_ptr<LinkPublishing>& publishing_;
    const std::unique_ptr<LinkInflux>& influx_;
    AlarmEvaluator evaluator_{{}};
    std::vector<AlarmChange> changes_;
    std::vector<std::optional<double>> latched_;  // since when, for each latched rule
};

// An alarm's event text: "in1 > 12.5 od 2 s" ... in the recording's language.
std::string AlarmEventText(const AlarmRule& rule, bool on);

}  // namespace quorvel
