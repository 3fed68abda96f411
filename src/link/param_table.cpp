/*
 * Holds a fixed table of the module parameters that have controls, one ParamField per code, and
 * answers lookups into it by code or by control name. The Float, Integer and List helpers fill the
 * members each kind uses and leave the others zero or empty. The two item arrays are shared by the
 * list fields that take them. Lookup by code depends on the table staying in code order with no
 * gaps.
 */
#include "link/param_table.h"

#include <algorithm>
#include <array>

namespace quorvel {
namespace {

constexpr std::array<const char*, 4> kModeItems = {"0~10V", "0~20mA", "4~20mA", "POTI"};

// The blanks inside two items are the module's own texts.
constexpr std::array<const char*, 15> kFunctionItems = {
    "A1+A2", "A1-A2",   "A2-A1", "-A1-A2", "K-A1-A2",   "K+A1+A2",   "K+A1-A2",  "K-A1+A2",
    "K+A1",  "K+A2   ", "K-A1",  "K-A2  ", "K*(A1+A2)", "K*(A1-A2)", "K*(A2-A1)"};

// Float fields carry no bounds, and their edit field accepts 11 characters.
constexpr ParamField Float(ParamCode code, const char* name, const char* read, const char* write) {
    return {code, name, FieldKind::Float, 0, 0, 11, read, write, {}};
}

// The bounds hold only for writes; length is the edit field's character limit, e.g. 3 for fcon's 1
// to 300.
constexpr ParamField Integer(ParamCode code, const char* name, uint32_t lower, uint32_t upper,
                             int length, const char* read, const char* write) {
    return {code, name, FieldKind::Integer, lower, upper, length, read, write, {}};
}

// Lists take no length or bounds: a list's value is an index into its items.
constexpr ParamField List(ParamCode code, const char* name, std::span<const char* const> items,
                          const char* read, const char* write) {
    return {code, name, FieldKind::List, 0, 0, 0, read, write, items};
}

// Entries must stay in the order of their codes, because FindParamField(ParamCode) reaches an
// entry by its offset from pcCalib1; an inserted or reordered entry would make that lookup return
// the wrong field. A null read button marks a field that has only a write button.
constexpr std::array<ParamField, 23> kFields = {
    Float(pcCalib1, "calib1", nullptr, "CalibAdc1Button"),
    Float(pcCalib2, "calib2", nullptr, "CalibAdc2Button"),
    Float(pcCalib3, "calib3", nullptr, "CalibAdc3Button"),
    Float(pcUmin1, "umin1", "GetUmin1Button", "SetUmin1Button"),
    Float(pcUmin2, "umin2", "GetUmin2Button", "SetUmin2Button"),
    Float(pcUmax1, "umax1", "GetUmax1Button", "SetUmax1Button"),
    Float(pcUmax2, "umax2", "GetUmax2Button", "SetUmax2Button"),
    Float(pcWmin1, "wmin1", "GetWmin1Button", "SetWmin1Button"),
    Float(pcWmin2, "wmin2", "GetWmin2Button", "SetWmin2Button"),
    Float(pcWmax1, "wmax1", "GetWmax1Button", "SetWmax1Button"),
    Float(pcWmax2, "wmax2", "GetWmax2Button", "SetWmax2Button"),
    List(pcMode1, "mode1", kModeItems, "GetMode1Button", "SetMode1Button"),
    List(pcMode2, "mode2", kModeItems, "GetMode2Button", "SetMode2Button"),
    Integer(pcFcon, "fcon", 1, 300, 3, "GetFconButton", "SetFconButton"),
    Integer(pcFavg, "favg", 1, 1000, 4, "GetFavgButton", "SetFavgButton"),
    Integer(pcFreq, "freq", 1, 500, 3, "GetFreqButton", "SetFreqButton"),
    Integer(pcUart, "uart", 0, 100, 3, "GetUartButton", "SetUartButton"),
    List(pcModem1, "modem1", kFunctionItems, "GetModeM1Button", "SetModeM1Button"),
    List(pcModem2, "modem2", kFunctionItems, "GetModeM2Button", "SetModeM2Button"),
    Float(pcConstm1, "constm1", "GetConstM1Button", "SetConstM1Button"),
    Float(pcConstm2, "constm2", "GetConstM2Button", "SetConstM2Button"),
    Float(pcCalibm1, "calibm1", nullptr, "CalibMath1Button"),
    Float(pcCalibm2, "calibm2", nullptr, "CalibMath2Button"),
};

}  // namespace

std::span<const char* const> ModeItems() {
    return kModeItems;
}
std::span<const char* const> FunctionItems() {
    return kFunctionItems;
}
std::span<const ParamField> ParamFields() {
    return kFields;
}

const ParamField* FindParamField(ParamCode code) {
    // Codes outside pcCalib1..pcCalibm2 give null; inside that range, with the table in code
    // order, pcCalib1 maps to index 0.
    if (code < pcCalib1 || code > pcCalibm2) return nullptr;
    return &kFields[code - pcCalib1];
}

const ParamField* FindParamField(std::string_view name) {
    // A linear search comparing control names with the whole of the given name; an unknown name
    // gives null.
    const auto it = std::find_if(kFields.begin(), kFields.end(),
                                 [name](const ParamField& f) { return name == f.name; });
    return it == kFields.end() ? nullptr : &*it;
}

std::string ParamValueText(const ParamField& field, uint32_t value) {
    // An index past a list's items, e.g. 7 for the four mode items, falls through to its number,
    // "7"; integer and float fields always give their decimal number.
    if (field.kind == FieldKind::List && value < field.items.size()) return field.items[value];
    return std::to_string(value);
}

}  // namespace quorvel
