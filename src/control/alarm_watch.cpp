/*
 * Feeds measurements and ticks to an AlarmEvaluator and turns its changes into events. Each event
 * goes to the recorder, to publishing and influx when they are set, and to OnEvent. SetRules comes
 * first: it rebuilds the evaluator, gives each rule an empty latch slot, starts the evaluator and
 * announces every rule's state. A latched rule stays latched until Acknowledge, which writes one
 * acknowledgement event and one audit entry for it.
 */
#include "control/alarm_watch.h"

#include <cmath>

#include "seal/audit_log.h"

namespace quorvel {

void AlarmWatch::SetRules(std::vector<AlarmRule> rules, const LocalDateTime& now, double clock) {
    evaluator_ = AlarmEvaluator(std::move(rules));
    // One latch slot per rule, indexed like evaluator_.Rules(), all empty whenever the rules are
    // set.
    latched_.assign(evaluator_.Rules().size(), std::nullopt);
    evaluator_.Start(LocalSeconds(now), clock);
    Announce(now);
}

void AlarmWatch::Announce(const LocalDateTime& now) {
    if (!publishing_) return;
    for (size_t i = 0; i < evaluator_.Rules().size(); ++i) {
        const AlarmRule& rule = evaluator_.Rules()[i];
        // Each rule's current state is published under alarm/NAME, with no sequence number and no
        // value.
        publishing_->Publisher().Publish(
            "alarm/" + rule.name,
            AlarmJson(evaluator_.On(i), now, std::nullopt, std::nullopt, rule.text), true);
    }
}

void AlarmWatch::Measured(const MeasurementSet& m, double clock) {
    if (evaluator_.Rules().empty()) return;
    LocalDateTime when = m.Time;
    // Time and values are taken as the recorder writes them (milliseconds dropped when not saved,
    // values at the recorder's decimals), so alarms follow the figures in the file.
    if (!recorder_.Options().saveMsec) when.millisecond = 0;  // as the record writes it
    const int decimals = recorder_.Options().decimals;
    changes_.clear();
    evaluator_.Measured(LocalSeconds(when), clock,
                        {AsRecorded(m.Ch1, decimals), AsRecorded(m.Ch2, decimals),
                         AsRecorded(m.Fx1, decimals), AsRecorded(m.Fx2, decimals)},
                        changes_);
    for (const AlarmChange& change : changes_) Tell(change, when);
}

void AlarmWatch::Tick(double clock, bool linked) {
    if (evaluator_.Rules().empty()) return;
    if (!linked) {
        // While unlinked, the evaluator is held at this clock instead of ticked, and no changes
        // are told.
        evaluator_.Hold(clock);
        return;
    }
    changes_.clear();
    evaluator_.Tick(clock, changes_);
    for (const AlarmChange& change : changes_) Tell(change, {});
}

void AlarmWatch::Tell(const AlarmChange& change, const LocalDateTime& measured) {
    const AlarmRule& rule = evaluator_.Rules()[change.rule];
    RecordingEvent event;
    event.kind = change.on ? EventKind::AlarmOn : EventKind::AlarmOff;
    // A change without a measurement (a silence seen) has its own time and no record.
    event.when = change.byMeasurement ? measured : FromLocalSeconds(change.time);
    if (change.byMeasurement) event.counter = recorder_.LastCounter();
    event.name = rule.name;
    if (!std::isnan(change.value)) event.value = change.value;
    event.text = AlarmEventText(rule, change.on);
    // The latch keeps the time of the first on-change only, until Acknowledge clears it.
    if (change.on && rule.latch && !latched_[change.rule]) latched_[change.rule] = change.time;
    if (publishing_) {
        // Before the measurement's own message: the number it is about to take.
        const std::optional<uint64_t> seq =
            change.byMeasurement ? std::optional(publishing_->Measurements()) : std::nullopt;
        publishing_->Publisher().Publish(
            "alarm/" + rule.name, AlarmJson(change.on, event.when, seq, event.value, rule.text),
            true);
    }
    Write(event, &change);
}

void AlarmWatch::Write(const RecordingEvent& event, const AlarmChange* change) {
    recorder_.RecordEvent(event);
    if (publishing_) {
        // Only events tied to a record, that is with a counter, carry the sequence number.
        const std::optional<uint64_t> seq =
            event.counter ? std::optional(publishing_->Measurements()) : std::nullopt;
        publishing_->Event(EventToken(event.kind), event.name, event.when, seq, event.value,
                           event.text);
    }
    if (influx_)
        influx_->Event(EventToken(event.kind), event.name, event.when, event.value, event.text);
    // change is null for marks and acknowledgements.
    if (OnEvent) OnEvent(event, change);
}

void AlarmWatch::Mark(EventKind kind, const LocalDateTime& when, std::string text) {
    RecordingEvent event;
    event.kind = kind;
    event.when = when;
    event.text = std::move(text);
    Write(event, nullptr);
}

bool AlarmWatch::AnyLatched() const {
    for (const std::optional<double>& since : latched_) {
        if (since) return true;
    }
    return false;
}

void AlarmWatch::Acknowledge(const LocalDateTime& when) {
    for (size_t i = 0; i < latched_.size(); ++i) {
        // Rules not latched are skipped; each latched one is cleared, then gets its own event and
        // audit entry.
        if (!latched_[i]) continue;
        latched_[i].reset();
        const AlarmRule& rule = evaluator_.Rules()[i];
        RecordingEvent event;
        event.kind = EventKind::Ack;
        event.when = when;
        event.name = rule.name;
        // The text differs by whether the rule is still on at the moment of acknowledgement.
        event.text = (evaluator_.On(i) ? "potwierdzono, trwa: " : "potwierdzono: ") + rule.text;
        Write(event, nullptr);
        Audit("alarm-acknowledged", {{"name", rule.name}, {"rule", rule.text}});
    }
}

std::string AlarmEventText(const AlarmRule& rule, bool on) {
    if (rule.kind == AlarmRule::Kind::Silence) {
        // The seconds are the text after the first '>' of the rule's text; with no '>', npos + 1
        // wraps to 0 and the whole text is taken.
        return on ? "brak pomiarów przez " + rule.text.substr(rule.text.find('>') + 1) + " s"
                  : "pomiary znów przychodzą";
    }
    return (on ? "alarm: " : "koniec alarmu: ") + rule.text;
}

}  // namespace quorvel
