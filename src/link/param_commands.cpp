/*
 * Turns option-panel actions into command frames for the port, and tells the window how to mark
 * the edit field afterwards. Edit text is first checked by CheckFieldText. A write then builds a
 * value frame, which SendFrame seals with its checksum and sends, and reports the written value
 * through OnWritten. ReadParam, WriteParamInt and WriteParamFloat do nothing while the link is
 * closed, and no answer is ever awaited.
 */
#include "link/param_commands.h"

#include <cmath>

#include "link/frame_builder.h"
#include "regional/number_text.h"

namespace quorvel {

FieldEntry CheckFieldText(std::string_view text, ParamKind kind, uint32_t lower, uint32_t upper,
                          const RegionalSettings& regional) {
    FieldEntry entry;
    if (kind == pkFloat) {
        const std::optional<double> value = ParseFloat(text, regional);
        // The float range is checked after narrowing: a double such as 1e300 becomes infinity as a
        // float and is refused, and a NaN fails isfinite as well.
        if (!value || !std::isfinite(static_cast<float>(*value))) return entry;
        entry.status = FieldEntry::Accepted;
        entry.real = static_cast<float>(*value);
        return entry;
    }
    const std::optional<int32_t> value = ParseInt32(text);
    if (!value) return entry;
    // For example, with bounds 0..100, "-5" becomes 0xFFFFFFFB as unsigned and is clamped to 100,
    // and "150" also becomes 100; both are marked Clamped.
    uint32_t v = static_cast<uint32_t>(*value);
    if (v < lower) v = lower;
    if (v > upper) v = upper;
    entry.status = v == static_cast<uint32_t>(*value) ? FieldEntry::Accepted : FieldEntry::Clamped;
    entry.integer = static_cast<int32_t>(v);
    return entry;
}

void ParamCommands::SendFrame(const uint8_t* body, size_t length) {
    uint8_t frame[ParamFrameLength];
    const size_t total = SealFrame(body, length, frame);
    port_.SendData(frame, total);
    ++link_.Stats.TxFrames;
}

void ParamCommands::ReadParam(uint8_t code) {
    if (!link_.Connected) return;
    const ReadRequestFrame frame = MakeReadRequest(code);
    // Only the body goes to SendFrame, since it appends the two checksum bytes itself.
    SendFrame(frame.data(), frame.size() - 2);
}

void ParamCommands::WriteParamInt(uint8_t code, int32_t value) {
    if (!link_.Connected) return;
    const ValueFrame frame = MakeIntFrame(kTypeWrite, code, value);
    SendFrame(frame.data(), frame.size() - 2);
    // The frame has already gone out whether or not anything listens to OnWritten.
    if (!OnWritten) return;
    const ParamField* field = FindParamField(static_cast<ParamCode>(code));
    // A code missing from the table still reports its write, with an empty value text.
    OnWritten(
        static_cast<ParamCode>(code),
        field == nullptr ? std::string() : ParamValueText(*field, static_cast<uint32_t>(value)));
}

void ParamCommands::WriteParamFloat(uint8_t code, float value) {
    if (!link_.Connected) return;
    const ValueFrame frame = MakeFloatFrame(kTypeWrite, code, value);
    SendFrame(frame.data(), frame.size() - 2);
    // A float is reported as FormatShortest renders it with the regional settings, not with the
    // panel's decimals.
    if (OnWritten) OnWritten(static_cast<ParamCode>(code), FormatShortest(value, regional_));
}

FieldOutcome ParamCommands::WriteParamFromEdit(uint8_t code, std::string_view text, ParamKind kind,
                                               uint32_t lower, uint32_t upper) {
    // Only float and integer kinds are written from an edit field; any other kind returns an empty
    // outcome and sends nothing.
    if (kind != pkFloat && kind != pkInteger) return {};
    const FieldEntry entry = CheckFieldText(text, kind, lower, upper, regional_);
    FieldOutcome outcome;
    switch (entry.status) {
        case FieldEntry::NotANumber:
            // Not a number: the text is left as it is, the field is marked, and nothing is sent.
            outcome.mark = FieldMark::NotANumber;
            return outcome;
        case FieldEntry::Clamped:
            // The field is refilled with the bound actually sent, for example "100" for an entry
            // of 150 with an upper bound of 100.
            outcome.text = std::to_string(static_cast<uint32_t>(entry.integer));
            outcome.mark = FieldMark::Clamped;
            break;
        case FieldEntry::Accepted:
            break;
    }
    // Accepted and clamped entries are both sent; an accepted one leaves the mark unset, so the
    // field's colour stays as it is.
    if (kind == pkFloat) {
        WriteParamFloat(code, entry.real);
    } else {
        WriteParamInt(code, entry.integer);
    }
    return outcome;
}

FieldOutcome ParamCommands::ReadButtonClick(const ParamField& field) {
    ReadParam(field.code);
    // A list has no edit field to empty; any other kind gets an empty text on the window colour
    // until the answer fills it.
    if (field.kind == FieldKind::List) return {};
    return FieldOutcome{std::string(), FieldMark::Window};
}

FieldOutcome ParamCommands::WriteButtonClick(const ParamField& field, std::string_view text) {
    if (field.kind == FieldKind::Integer) {
        return WriteParamFromEdit(field.code, text, pkInteger, field.lower, field.upper);
    }
    // Any field that is not an integer is sent as a float, calibrations included; the bounds 0, 0
    // are ignored on that path.
    return WriteParamFromEdit(field.code, text, pkFloat, 0, 0);
}

void ParamCommands::WriteListButtonClick(const ParamField& field, int selectedIndex) {
    // A list left with no selection (the module answered an index it does not list) has
    // nothing to send; -1 would reach the module as 0xFFFFFFFF.
    if (selectedIndex < 0) return;
    WriteParamInt(field.code, selectedIndex);
}

void ParamCommands::SpeedButton1Click(Confirmation& confirmation) {
    if (confirmation.AskYesNo(kFactoryDefaultsQuestion, kFactoryDefaultsTitle)) {
        // Nothing is sent unless the user answers Yes.
        WriteParamInt(pcFactoryDefaults, 0);
    }
}

void ParamCommands::SpeedButton2Click() {
    // The answer arrives as a measurement frame and goes through the frame interpreter like any
    // other.
    ReadParam(pcMeasurement);
}
void ParamCommands::SpeedButton4Click() {
    WriteParamInt(pcModeDefaults1, 0);
}
void ParamCommands::SpeedButton5Click() {
    WriteParamInt(pcModeDefaults2, 0);
}

}  // namespace quorvel
