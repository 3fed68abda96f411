/*
 * Runs the board command: subscribes to every bench under a broker URL's prefix through a
 * BoardSubscriber and, once a second on the session's loop, prints what the subscriber holds. On a
 * terminal the output is a table on a cleared screen; otherwise it is plain lines. The URL comes
 * from the command line and the MQTT password from the environment. The session's loop is served
 * until the deadline or a stop request, then the tick is stopped.
 */
#include <chrono>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "board/board_subscriber.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/program_run.h"
#include "link/measurement_set.h"
#include "regional/number_text.h"
#include "timing/hi_res_timer.h"

namespace quorvel {
namespace {

// The board's wall clock: "HH:MM:SS".
std::string ClockNow() {
    // Local time is filled into the caller's own tm through the platform's reentrant call.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // Eight characters and the terminator fit easily in 16.
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::string LinkText(const BenchTileView& tile) {
    // Unknown, and any value outside the three named ones, leaves the switch and ends at "unknown"
    // below.
    switch (tile.link) {
        case BenchTileView::Link::Online:
            return "online";
        case BenchTileView::Link::Offline:
            return "offline since " + tile.linkSince;
        case BenchTileView::Link::Unknown:
            break;
    }
    return "unknown";
}

std::string BrokerText(const std::string& problem) {
    // An empty problem means the subscriber is subscribed.
    return problem.empty() ? "online" : "MQTT: brak (" + problem + ")";
}

// A line a bench: its name first, then its values, its state and the age of its last
// measurement; its alarms when there are.
void PrintLines(std::ostream& out, const std::vector<BenchTileView>& tiles,
                const std::string& problem, const RegionalSettings& regional) {
    for (const BenchTileView& tile : tiles) {
        out << tile.name;
        // Each of the four channels is printed as KEY=VALUE, with the tile's text as it stands.
        for (size_t k = 0; k < 4; ++k) out << ' ' << kChannelKeys[k] << '=' << tile.values[k];
        out << " state=" << LinkText(tile) << " age=";
        // "age=" stays empty when the tile has no measurement age.
        if (tile.age) out << FormatFixed(*tile.age, 1, regional);
        for (const std::string& alarm : tile.alarms) out << " alarm=" << alarm;
        out << '\n';
    }
    out << "broker=" << BrokerText(problem) << '\n';
}

// The same as a table, the screen cleared first.
void PrintTable(std::ostream& out, const std::vector<BenchTileView>& tiles,
                const std::string& problem, const RegionalSettings& regional) {
    // ESC[H homes the cursor and ESC[2J clears the screen, so each second's table replaces the
    // last. Columns are left-aligned at widths of 16, 12 and 28.
    out << "\x1b[H\x1b[2J" << std::left << std::setw(16) << "bench";
    for (const char* key : kChannelKeys) out << std::setw(12) << key;
    out << std::setw(28) << "state"
        << "age\n";
    for (const BenchTileView& tile : tiles) {
        out << std::setw(16) << tile.name;
        for (const std::string& value : tile.values) out << std::setw(12) << value;
        out << std::setw(28) << LinkText(tile)
            << (tile.age ? FormatFixed(*tile.age, 1, regional) + " s" : std::string()) << '\n';
        for (const std::string& alarm : tile.alarms) out << "    ALARM " << alarm << '\n';
    }
    out << "\nbroker: " << BrokerText(problem) << '\n';
}

}  // namespace

int BoardCommand(CliSession& s, const CliOptions& o) {
    std::string error;
    const char* password = std::getenv("QUORVEL_MQTT_PASSWORD");
    const std::optional<PublishTarget> target =
        ParsePublishUrl(o.board, error, password ? password : "");
    if (!target) {
        s.err << "quorvel-cli: " << UrlWithoutPassword(o.board) << ": " << error << '\n';
        return kExitUsage;
    }
    BoardSubscriber board(*target, s.Regional(), ClockNow);
    // The table with its escape codes is used only when writing to the real standard output and
    // that output is a terminal. A redirected or captured stream gets plain lines.
    const bool terminal = &s.out == &std::cout && OutputIsTerminal();
    const auto show = TickOnGuiThread(s.Loop(), 1.0, [&] {
        // Steady-clock time in seconds, the form in which View is given "now".
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        // The frame is built whole and then written in one go, so it reaches the output as a unit.
        std::ostringstream text;
        (terminal ? PrintTable : PrintLines)(text, board.View(now), board.BrokerProblem(),
                                             s.Regional());
        s.out << text.str() << std::flush;
    });
    // The done test never reports done, so serving ends at the --seconds deadline (there is none
    // without it) or at a stop request.
    s.Serve(DeadlineAfter(o.seconds), [] { return false; });
    show->Stop();
    return kExitOk;
}

}  // namespace quorvel
