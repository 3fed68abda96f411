#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/measurement_set.h"
#include "publish/influx_line.h"
#include "publish/publish_notice.h"
#include "publish/publish_target.h"

namespace quorvel {

// An InfluxDB 1.x server and its database, from a URL http://[user[:password]@]host[:port]/DB
// or https://... (port 8086 when none is given).
inline constexpr UrlScheme kInfluxScheme{"http", 8086, 8086};
struct InfluxTarget : ServerAddress {
    InfluxTarget() { port = kInfluxScheme.plainPort; }

    std::string database;
    std::string caFile;  // a private authority for https; the system's when empty

    std::string Url() const { return UrlTo(kInfluxScheme, database); }
};
std::optional<InfluxTarget> ParseInfluxUrl(const std::string& url, std::string& error,
                                           const std::string& passwordFromEnvironment = {});

// Writes points to an InfluxDB server over HTTP (libcurl) from a thread of its own, in
// batches (up to `batchPoints`, or what came within `batchTime`), so that the link, the
// display and the recording never wait for the network. The database is created when it is
// not there.
//
// Nothing is lost without a word, as with the broker: a point stays queued until the server
// has taken it; while the server cannot be reached (down, a 5xx, an unknown host) the queue
// holds them, bounded, and they are written in order when it returns, tried again with a
// back-off up to 10 s. A batch refused for a bad point is split until the bad point stands
// alone; that point is dropped, counted and told, and the rest is written. A login refused
// or another refusal is told and tried again only at the longest back-off. A retry of a batch
// the server had taken writes the same points at the same times: it doubles nothing. A full
// queue drops its oldest, counted and told.
//
// Thread safety: every call comes from the owner's thread.
class InfluxWriter {
  public:
    struct Options {
        InfluxTarget target;
        size_t queuePoints = 400000;
        size_t batchPoints = 5000;
        std::chrono::milliseconds batchTime{1000};
    };

    explicit InfluxWriter(Options options);
    ~InfluxWriter();
    InfluxWriter(const InfluxWriter&) = delete;
    InfluxWriter& operator=(const InfluxWriter&) = delete;

    // Queues a point of the line protocol; never waits for the network.
    void Write(std::string line);
    std::vector<PublishNotice> TakeNotices();

    uint64_t Written() const { return written_.load(); }  // taken by the server
    uint64_t Dropped() const { return dropped_.load(); }
    size_t Queued() const { return queued_.load(); }
    bool Connected() const { return connected_.load(); }

    // A clean end: the queue written (for at most `limit`); what is left is counted as
    // dropped and told. True when nothing was lost.
    bool Finish(std::chrono::milliseconds limit);

  private:
    enum class Answer { Written, BadPoint, NoDatabase, LoginRefused, Refused, Failed };
    struct Reply {
        Answer answer = Answer::Failed;
        std::string reason;
    };

    void Run();
    // Writes points [0, count) of the queue, splitting a batch with a bad point; false when
    // the server could not take them now.
    bool WriteFront(size_t count);
    Reply Post(const std::string& path, const std::string& body);
    // A problem with the server, which is then not connected.
    void TellProblem(PublishNotice problem);

    Options options_;
    PublishNotices notices_{options_.target.Url()};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> incoming_;
    bool finishing_ = false;
    std::chrono::steady_clock::time_point finishBy_;

    // The network thread's own.
    void* curl_ = nullptr;
    std::deque<std::string> queue_;
    bool databaseMade_ = false;
    std::chrono::milliseconds backOff_{500};

    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<size_t> queued_{0};
    std::atomic<bool> connected_{false};
    std::thread thread_;
};

// The measurements and events of one run of a link, as points of one bench: each measurement
// numbered from 0 (its seq field), each with a time of its own (PointClock).
class LinkInflux {
  public:
    LinkInflux(InfluxWriter::Options options, InfluxTags tags)
        : writer_(std::move(options)), tags_(std::move(tags)) {}

    void Measured(const MeasurementSet& m) {
        const uint64_t seq = sequence_++;
        if (auto line = MeasurementLine(m, seq, tags_, clock_.Next(m.Time))) {
            writer_.Write(std::move(*line));
        }
    }
    void Event(const std::string& token, const std::string& name, const LocalDateTime& when,
               std::optional<double> value, const std::string& text) {
        writer_.Write(EventLine(token, name, text, value, tags_, UnixNanoseconds(when)));
    }
    void SetPort(const std::string& port) { tags_.port = port; }
    InfluxWriter& Writer() { return writer_; }

  private:
    InfluxWriter writer_;
    InfluxTags tags_;
    PointClock clock_;
    uint64_t sequence_ = 0;
};

}  // namespace quorvel
