/*
 * Maps AppOptions to and from the Options section of a profile file. LoadOptions first creates a
 * missing file from kDefaults through a Writer. It then reads each key through a Reader built on
 * one snapshot, falling back to AppOptions' own member defaults, and repairs out-of-range values.
 * OptionValues walks the same keys in the saving order through a Writer, and SaveOptions writes
 * that whole list in one WriteStrings call. Chart limits are integer hundredths in the file and
 * two-decimal regional text in AppOptions: Limit converts them on reading, and ParseFloat with
 * Hundredths converts them on saving.
 */
#include "settings/app_options.h"

#include <algorithm>
#include <cmath>

#include "regional/number_text.h"

namespace quorvel {
namespace {

// The keys in table order, with the values a new file gets.
constexpr std::array<std::pair<const char*, const char*>, 38> kDefaults = {{
    {"Ch1Unit", ""},       {"Ch2Unit", ""},
    {"Fx1Unit", ""},       {"Fx2Unit", ""},
    {"Ch1Name", ""},       {"Ch2Name", ""},
    {"Fx1Name", ""},       {"Fx2Name", ""},
    {"Ch1Show", "1"},      {"Ch2Show", "1"},
    {"Fx1Show", "1"},      {"Fx2Show", "1"},
    {"DecPoint1", "2"},    {"DecPoint2", "2"},
    {"ScreenTop", "10"},   {"ScreenLeft", "10"},
    {"StartWidth", "0"},   {"SaveStart", "0"},
    {"SaveDate", "1"},     {"SaveTime", "1"},
    {"SaveCnt", "1"},      {"SaveCh1", "1"},
    {"SaveCh2", "1"},      {"SaveFx1", "1"},
    {"SaveFx2", "1"},      {"FileName", "pomiary.csv"},
    {"CutFile", "0"},      {"ClearCnt", "0"},
    {"CutCnt", "3"},       {"Position1", "0"},
    {"Position2", "1"},    {"Position3", "2"},
    {"Position4", "3"},    {"ShowBaner", "1"},
    {"ShowHint", "1"},     {"ChartYmin", "-100"},
    {"ChartYmax", "1000"}, {"ChartTime", "10"},
}};

// Index i of each key array names the same channel or column as index i of the matching AppOptions
// array, and loading and saving both depend on that pairing.
constexpr const char* kUnitKeys[4] = {"Ch1Unit", "Ch2Unit", "Fx1Unit", "Fx2Unit"};
constexpr const char* kNameKeys[4] = {"Ch1Name", "Ch2Name", "Fx1Name", "Fx2Name"};
constexpr const char* kShowKeys[4] = {"Ch1Show", "Ch2Show", "Fx1Show", "Fx2Show"};
constexpr const char* kSaveKeys[7] = {"SaveDate", "SaveTime", "SaveCnt", "SaveCh1",
                                      "SaveCh2",  "SaveFx1",  "SaveFx2"};
constexpr const char* kPositionKeys[4] = {"Position1", "Position2", "Position3", "Position4"};
// Seconds in one day, so an accepted ChartTime lies in 0..86399.
constexpr int32_t kDaySeconds = 86400;

class Reader {
  public:
    // The file is read once for all the keys.
    Reader(const ProfileFile& file) : file_(file.Snapshot()) {}
    // Every read goes to the snapshot taken in the constructor, not back to the file.
    std::string Text(const char* key, const std::string& fallback) {
        return file_.ReadString(kOptionsSection, key, fallback);
    }
    int32_t Integer(const char* key, int32_t fallback) {
        return file_.ReadInteger(kOptionsSection, key, fallback);
    }
    // Any nonzero integer reads as true; a missing key gets 1 or 0 from the fallback.
    bool Flag(const char* key, bool fallback) { return Integer(key, fallback ? 1 : 0) != 0; }

  private:
    ProfileFile file_;
};

// Collects the keys in their order and writes them to the file in one go: one new file,
// not one per key.
class Writer {
  public:
    // Pairs are kept in call order, and that order becomes the order in which keys are written.
    void Text(const char* key, const std::string& value) { values_.emplace_back(key, value); }
    void Integer(const char* key, int32_t value) { Text(key, std::to_string(value)); }
    void Flag(const char* key, bool value) { Integer(key, value ? 1 : 0); }
    // Every collected pair is handed to WriteStrings at once, and its result is the caller's
    // success flag.
    bool Commit(ProfileFile& file) const { return file.WriteStrings(kOptionsSection, values_); }
    ProfileFile::KeyValues& Values() { return values_; }

  private:
    ProfileFile::KeyValues values_;
};

// A limit as the field shows it, in hundredths: what the text says to two decimals, further
// decimals cut off toward zero. 1,15 is 114.99999999999999 hundredths in binary; taken
// truncated it would lose 0.01 at every exit.
double Hundredths(double value) {
    // Example: 1.15 scales to 114.99999999999999, the nearest whole is 115, and the gap of about
    // 1e-14 is within the tolerance, so the result is 115.
    const double scaled = value * 100;
    const double nearest = std::nearbyint(scaled);
    if (std::fabs(scaled - nearest) <= 1e-9 * std::max(1.0, std::fabs(scaled))) return nearest;
    // Outside the tolerance, trunc cuts toward zero: -1.239 scales to -123.9, which becomes -123.
    return std::trunc(scaled);
}

std::string Limit(int32_t hundredths, const RegionalSettings& regional) {
    // Stored hundredths become two-decimal text in the regional number format; for example, 1000
    // becomes ten with two decimals.
    return FormatFixed(hundredths / 100.0, 2, regional);
}

}  // namespace

AppOptions DefaultOptions(const RegionalSettings& regional) {
    AppOptions o;
    // These match the ChartYmin and ChartYmax values a new file gets from kDefaults: -100 and 1000
    // hundredths.
    o.chartYmin = Limit(-100, regional);
    o.chartYmax = Limit(1000, regional);
    return o;
}

bool LoadOptions(ProfileFile& file, const RegionalSettings& regional, AppOptions& o) {
    // A missing file is first filled with all 38 defaults in one write, so the reads below find
    // every key of the table; if that write fails, nothing is read.
    if (!file.Exists()) {
        Writer create;
        for (const auto& [key, value] : kDefaults) create.Text(key, value);
        if (!create.Commit(file)) return false;
    }
    // The member initialisers of AppOptions serve as the fallbacks for the keys read below.
    const AppOptions defaults;
    Reader r(file);
    for (int i = 0; i < 4; ++i) o.units[i] = r.Text(kUnitKeys[i], "");
    for (int i = 0; i < 4; ++i) o.names[i] = r.Text(kNameKeys[i], "");
    for (int i = 0; i < 4; ++i) o.show[i] = r.Flag(kShowKeys[i], true);
    o.decPoint1 = r.Integer("DecPoint1", defaults.decPoint1);
    o.decPoint2 = r.Integer("DecPoint2", defaults.decPoint2);
    o.screenTop = r.Integer("ScreenTop", defaults.screenTop);
    o.screenLeft = r.Integer("ScreenLeft", defaults.screenLeft);
    o.startWidth = r.Flag("StartWidth", defaults.startWidth);
    o.saveStart = r.Flag("SaveStart", defaults.saveStart);
    for (int i = 0; i < 7; ++i) o.saveColumns[i] = r.Flag(kSaveKeys[i], true);
    o.fileName = r.Text("FileName", defaults.fileName);
    o.cutFile = r.Flag("CutFile", defaults.cutFile);
    o.clearCnt = r.Flag("ClearCnt", defaults.clearCnt);
    o.cutCnt = r.Integer("CutCnt", defaults.cutCnt);
    for (int i = 0; i < 4; ++i) o.positions[i] = r.Integer(kPositionKeys[i], defaults.positions[i]);
    o.showBaner = r.Flag("ShowBaner", defaults.showBaner);
    o.showHint = r.Flag("ShowHint", defaults.showHint);
    // A missing limit reads 0 hundredths, which Limit shows as zero with two decimals.
    o.chartYmin = Limit(r.Integer("ChartYmin", 0), regional);
    o.chartYmax = Limit(r.Integer("ChartYmax", 0), regional);
    o.chartTime = r.Integer("ChartTime", defaults.chartTime);
    // A time of day cannot hold a day or more, nor less than nothing.
    if (o.chartTime < 0 || o.chartTime >= kDaySeconds) o.chartTime = defaults.chartTime;
    o.keepConnection = r.Flag("KeepConnection", defaults.keepConnection);
    o.saveMsec = r.Flag("SaveMsec", defaults.saveMsec);
    o.port = r.Text("Port", defaults.port);
    o.connectAtStart = r.Flag("ConnectAtStart", defaults.connectAtStart);
    o.publishOn = r.Flag("PublishOn", defaults.publishOn);
    o.publishUrl = r.Text("PublishUrl", defaults.publishUrl);
    o.publishKeepPassword = r.Flag("PublishKeepPassword", defaults.publishKeepPassword);
    // The stored password is read only when keeping it is allowed; otherwise the field stays
    // empty, whatever the file holds.
    o.publishPassword = o.publishKeepPassword ? r.Text("PublishPassword", "") : "";
    o.publishQueue = r.Integer("PublishQueue", defaults.publishQueue);
    // A queue of zero or fewer messages is replaced by the default of 400000.
    if (o.publishQueue < 1) o.publishQueue = defaults.publishQueue;
    o.alarmRules = r.Text("AlarmRules", defaults.alarmRules);
    o.alarmCommand = r.Text("AlarmCommand", defaults.alarmCommand);
    o.alarmSound = r.Flag("AlarmSound", defaults.alarmSound);
    o.publishDiscovery = r.Flag("PublishDiscovery", defaults.publishDiscovery);
    o.influxOn = r.Flag("InfluxOn", defaults.influxOn);
    o.influxUrl = r.Text("InfluxUrl", defaults.influxUrl);
    o.influxKeepPassword = r.Flag("InfluxKeepPassword", defaults.influxKeepPassword);
    o.influxPassword = o.influxKeepPassword ? r.Text("InfluxPassword", "") : "";
    return true;
}

// The whole list is built first and written in one call, so a failed write leaves no half-saved
// section from this call.
bool SaveOptions(ProfileFile& file, const RegionalSettings& regional, const AppOptions& options) {
    return file.WriteStrings(kOptionsSection, OptionValues(regional, options));
}

ProfileFile::KeyValues OptionValues(const RegionalSettings& regional, const AppOptions& o) {
    Writer w;
    for (int i = 0; i < 4; ++i) w.Text(kUnitKeys[i], o.units[i]);
    for (int i = 0; i < 4; ++i) w.Text(kNameKeys[i], o.names[i]);
    for (int i = 0; i < 4; ++i) w.Flag(kShowKeys[i], o.show[i]);
    w.Integer("DecPoint1", o.decPoint1);
    w.Integer("DecPoint2", o.decPoint2);
    w.Integer("ScreenTop", o.screenTop);
    w.Integer("ScreenLeft", o.screenLeft);
    w.Flag("StartWidth", o.startWidth);
    w.Flag("SaveStart", o.saveStart);
    for (int i = 0; i < 7; ++i) w.Flag(kSaveKeys[i], o.saveColumns[i]);
    w.Text("FileName", o.fileName);
    w.Flag("CutFile", o.cutFile);
    w.Flag("ClearCnt", o.clearCnt);
    w.Integer("CutCnt", o.cutCnt);
    for (int i = 0; i < 4; ++i) w.Integer(kPositionKeys[i], o.positions[i]);
    w.Flag("ShowBaner", o.showBaner);
    w.Flag("ShowHint", o.showHint);
    // ChartTime is written before the limits, following the saving order the file uses.
    w.Integer("ChartTime", o.chartTime);
    const std::optional<double> low = ParseFloat(o.chartYmin, regional);
    const std::optional<double> high = ParseFloat(o.chartYmax, regional);
    // The value is clamped into the int32 range before the cast, so a huge typed limit such as
    // 1e12 stores INT32_MAX instead of overflowing the conversion.
    const auto hundredths = [](double v) {
        return static_cast<int32_t>(
            std::clamp(Hundredths(v), double(INT32_MIN), double(INT32_MAX)));
    };
    if (low) w.Integer("ChartYmin", hundredths(*low));
    // ChartYmax is written from the parsed text only when both limits parse; otherwise the pair is
    // written as -1 and 1 hundredths.
    if (low && high) {
        w.Integer("ChartYmax", hundredths(*high));
    } else {
        w.Integer("ChartYmin", -1);
        w.Integer("ChartYmax", 1);
    }
    // The keys from here on come after the 38 table keys, in the order they were added, and
    // LoadOptions reads each one with its default when it is missing.
    w.Flag("KeepConnection", o.keepConnection);
    w.Flag("SaveMsec", o.saveMsec);
    w.Text("Port", o.port);
    w.Flag("ConnectAtStart", o.connectAtStart);
    w.Flag("PublishOn", o.publishOn);
    w.Text("PublishUrl", o.publishUrl);
    w.Flag("PublishKeepPassword", o.publishKeepPassword);
    // A password not to be kept is taken out of the file too.
    w.Text("PublishPassword", o.publishKeepPassword ? o.publishPassword : "");
    w.Integer("PublishQueue", o.publishQueue);
    w.Text("AlarmRules", o.alarmRules);
    w.Text("AlarmCommand", o.alarmCommand);
    w.Flag("AlarmSound", o.alarmSound);
    w.Flag("PublishDiscovery", o.publishDiscovery);
    w.Flag("InfluxOn", o.influxOn);
    w.Text("InfluxUrl", o.influxUrl);
    w.Flag("InfluxKeepPassword", o.influxKeepPassword);
    // As with the broker password, the stored value is overwritten with an empty one when keeping
    // is off.
    w.Text("InfluxPassword", o.influxKeepPassword ? o.influxPassword : "");
    // The Writer is local, so its list is moved out rather than copied.
    return std::move(w.Values());
}

}  // namespace quorvel
