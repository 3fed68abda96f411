/*
 * Writes line-protocol points to an InfluxDB server over HTTP with libcurl, from one background
 * thread. Write only appends to incoming_ under the mutex and wakes the thread; the thread moves
 * the points into queue_, which it alone touches, trims that to queuePoints, and posts batches of
 * at most batchPoints, making the database first. After a failure it waits out a back-off that
 * doubles up to 10 s; problems and recoveries reach the caller as notices through TakeNotices.
 * Finish sets a deadline and joins, and points still queued then count as dropped.
 */
#include "publish/influx_writer.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace quorvel {
namespace {

using Steady = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kLongestBackOff{10000};

// curl's write callback: appends each piece of the answer to the string given as WRITEDATA and
// returns the full size, since any other count makes curl abort the transfer.
size_t KeepReply(char* data, size_t size, size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

// The server's words from its JSON answer {"error":"..."}, or the answer itself.
std::string ServerError(const std::string& body) {
    const size_t key = body.find("\"error\":\"");
    if (key == std::string::npos) return body;
    // 9 is the length of "error":" so start is the message's first character; with no closing
    // quote, find gives npos and substr takes the rest.
    const size_t start = key + 9;
    return body.substr(start, body.find('"', start) - start);
}

}  // namespace

std::optional<InfluxTarget> ParseInfluxUrl(const std::string& url, std::string& error,
                                           const std::string& passwordFromEnvironment) {
    const auto server = ParseServerUrl(url, kInfluxScheme, error, passwordFromEnvironment);
    if (!server) return std::nullopt;
    // The path after the host is the database name, which goes into a quoted CREATE DATABASE
    // statement and a query string, so it must be non-empty and hold no '/', '?', '#' or quote.
    if (server->path.empty() || server->path.find_first_of("/?#\"") != std::string::npos) {
        error = "no database after the host: http://host:8086/DATABASE";
        return std::nullopt;
    }
    InfluxTarget target;
    // Copies the parsed server fields into target's ServerAddress part.
    static_cast<ServerAddress&>(target) = *server;
    target.database = server->path;
    return target;
}

InfluxWriter::InfluxWriter(Options options) : options_(std::move(options)) {
    static std::once_flag global;
    // curl_global_init runs once per process, before any handle is made, however many writers are
    // built.
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The thread starts last, after options_ is set, because Run reads it at once.
    thread_ = std::thread([this] { Run(); });
}

InfluxWriter::~InfluxWriter() {
    // A writer never finished ends with no time left: its thread stops and whatever is still
    // queued is reported undelivered.
    if (thread_.joinable()) Finish(std::chrono::milliseconds(0));
}

void InfluxWriter::Write(std::string line) {
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(line));
    }
    wake_.notify_one();
}

std::vector<PublishNotice> InfluxWriter::TakeNotices() {
    return notices_.Take();
}

bool InfluxWriter::Finish(std::chrono::milliseconds limit) {
    // Already finished: the result is true only when no point was ever dropped, by a full queue, a
    // refused point or the deadline.
    if (!thread_.joinable()) return dropped_.load() == 0;
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        finishBy_ = Steady::now() + limit;
    }
    wake_.notify_one();
    thread_.join();
    return dropped_.load() == 0;
}

void InfluxWriter::TellProblem(PublishNotice problem) {
    // Clearing connected_ makes the next successful write tell Connected again.
    connected_ = false;
    notices_.TellProblem(std::move(problem));
}

// ---- The network thread ------------------------------------------------------------------

void InfluxWriter::Run() {
    curl_ = curl_easy_init();
    bool droppingTold = false;
    Steady::time_point nextAttempt{};
    // When the oldest point now queued came; max() while none is queued.
    Steady::time_point oldest = Steady::time_point::max();
    for (;;) {
        bool finishing = false;
        Steady::time_point finishBy;
        {
            std::unique_lock lock(mutex_);
            // Wait for a batch to fill or its time to pass, the back-off to end, or the end.
            for (;;) {
                // A batch's age counts from when the thread first sees its points, not from the
                // call to Write.
                if (!incoming_.empty() && oldest == Steady::time_point::max()) {
                    oldest = Steady::now();
                }
                if (finishing_) break;
                const size_t waiting = incoming_.size() + queue_.size();
                if (waiting == 0) {
                    wake_.wait(lock);
                    continue;
                }
                const Steady::time_point now = Steady::now();
                // A batch is due when batchPoints points wait or the oldest has waited batchTime;
                // e.g. with a batchTime of 1 s and the oldest 300 ms old, the wait ends in 700 ms,
                // or later while a back-off runs.
                const bool batchDue = waiting >= options_.batchPoints ||
                                      oldest == Steady::time_point::max() ||
                                      now - oldest >= options_.batchTime;
                const Steady::time_point due =
                    std::max(nextAttempt, batchDue ? now : oldest + options_.batchTime);
                if (now >= due) break;
                // Write or Finish may wake the wait early; the loop then checks again.
                wake_.wait_until(lock, due);
            }
            // From here queue_ is touched only by this thread, so the network work runs without
            // the lock and Write never waits on a post.
            for (std::string& line : incoming_) queue_.push_back(std::move(line));
            incoming_.clear();
            finishing = finishing_;
            finishBy = finishBy_;
        }
        // Beyond queuePoints the oldest points go first; the notice is told only once in the
        // writer's life.
        while (queue_.size() > options_.queuePoints) {
            queue_.pop_front();
            ++dropped_;
            if (!droppingTold) {
                notices_.Tell({PublishNotice::Kind::QueueFull,
                               "the queue of " + std::to_string(options_.queuePoints) +
                                   " points is full: the oldest are dropped",
                               options_.queuePoints});
                droppingTold = true;
            }
        }
        queued_ = queue_.size();
        // While finishing, writing goes on until the queue is empty or the deadline has passed.
        if (finishing && (queue_.empty() || Steady::now() >= finishBy)) break;
        if (queue_.empty() || Steady::now() < nextAttempt) {
            // Here the queue holds points but the back-off runs; the wait loop no longer blocks
            // once finishing_ is set, so this wait keeps the thread from spinning until the
            // back-off or the deadline ends.
            if (finishing) {
                std::unique_lock lock(mutex_);
                wake_.wait_until(lock, std::min(finishBy, nextAttempt));
            }
            continue;
        }
        if (WriteFront(std::min(queue_.size(), options_.batchPoints))) {
            backOff_ = std::chrono::milliseconds(500);
            // A default time point is always past, so the next batch may go at once.
            nextAttempt = {};
            // Points left behind keep the old stamp, so they are due at once by age.
            if (queue_.empty()) oldest = Steady::time_point::max();
        } else {
            // From 500 ms the retries wait 0.5, 1, 2, 4, 8, then 10 s each; WriteFront sets the
            // longest wait at once for refused logins and refusals.
            nextAttempt = Steady::now() + backOff_;
            backOff_ = std::min(backOff_ * 2, kLongestBackOff);
        }
        queued_ = queue_.size();
    }
    // Points left when the deadline passed are counted dropped and reported in one notice.
    if (!queue_.empty()) {
        dropped_ += queue_.size();
        notices_.Tell({PublishNotice::Kind::Undelivered,
                       std::to_string(queue_.size()) + " points could not be written",
                       queue_.size()});
        queue_.clear();
        queued_ = 0;
    }
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

bool InfluxWriter::WriteFront(size_t count) {
    // The database is made before the first write, and again after the server answers that it is
    // missing.
    if (!databaseMade_) {
        const Reply made = Post(
            "/query", "q=" + std::string("CREATE DATABASE \"") + options_.target.database + "\"");
        // Refused logins and other refusals wait the longest back-off; an unreachable server keeps
        // the doubling one.
        if (made.answer != Answer::Written) {
            const std::string& url = options_.target.Url();
            if (made.answer == Answer::LoginRefused) {
                backOff_ = kLongestBackOff;
                TellProblem({PublishNotice::Kind::LoginRefused,
                             "the database at " + url + " refused the login: " + made.reason});
            } else if (made.answer == Answer::Failed) {
                TellProblem(
                    {PublishNotice::Kind::NotReached, "cannot reach " + url + ": " + made.reason});
            } else {
                backOff_ = kLongestBackOff;
                TellProblem({PublishNotice::Kind::Refused,
                             "the database at " + url + " cannot be made: " + made.reason});
            }
            return false;
        }
        databaseMade_ = true;
    }
    std::string body;
    // One point per line, each ending in a line feed.
    for (size_t i = 0; i < count; ++i) {
        body += queue_[i];
        body += '\n';
    }
    const Reply reply = Post("/write", body);
    switch (reply.answer) {
        case Answer::Written:
            // Only the count posted leaves the front; points added behind them stay.
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
            written_ += count;
            if (!connected_) {
                connected_ = true;
                notices_.Answered();
                notices_.Tell({PublishNotice::Kind::Connected,
                               "writing to the database at " + options_.target.Url()});
            }
            return true;
        case Answer::BadPoint:
            if (count == 1) {
                // The point alone: it is the bad one.
                notices_.Tell(
                    {PublishNotice::Kind::Refused,
                     "the database refused a point: " + reply.reason + ": " + queue_.front()});
                queue_.pop_front();
                ++dropped_;
                return true;
            }
            // Each half on its own; the points the server took already are written again, at
            // the same times, so nothing doubles.
            return WriteFront(count / 2) && WriteFront(count - count / 2);
        case Answer::NoDatabase:
            // The next attempt, after the back-off, makes the database again before writing.
            databaseMade_ = false;
            return false;
        case Answer::LoginRefused:
            backOff_ = kLongestBackOff;
            TellProblem(
                {PublishNotice::Kind::LoginRefused, "the database at " + options_.target.Url() +
                                                        " refused the login: " + reply.reason});
            return false;
        case Answer::Refused:
            backOff_ = kLongestBackOff;
            TellProblem({PublishNotice::Kind::Refused, "the database at " + options_.target.Url() +
                                                           " refused the points: " + reply.reason});
            return false;
        case Answer::Failed:
            // A failed transfer falls through to the NotReached notice below.
            break;
    }
    TellProblem({PublishNotice::Kind::NotReached,
                 "cannot reach " + options_.target.Url() + ": " + reply.reason});
    return false;
}

InfluxWriter::Reply InfluxWriter::Post(const std::string& path, const std::string& body) {
    auto* curl = static_cast<CURL*>(curl_);
    const InfluxTarget& t = options_.target;
    // A host holding ':' is an IPv6 address and must be bracketed in a URL.
    std::string url = std::string(t.tls ? "https://" : "http://") +
                      (t.host.find(':') != std::string::npos ? "[" + t.host + "]" : t.host) + ":" +
                      std::to_string(t.port) + path;
    if (path == "/write") {
        char* database =
            curl_easy_escape(curl, t.database.c_str(), static_cast<int>(t.database.size()));
        // The name is percent-escaped for the query string; precision=ns matches the lines'
        // nanosecond times.
        url += std::string("?precision=ns&db=") + database;
        curl_free(database);
    }
    std::string answer;
    char error[CURL_ERROR_SIZE] = {};
    // Reset clears the options of the previous post, so settings such as the login do not carry
    // over to a post that sets none.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // No signals for curl's timeouts, which a thread other than the main one cannot take.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    if (!t.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, t.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, t.password.c_str());
    }
    if (!t.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, t.caFile.c_str());
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        // curl's own detailed message when it wrote one, else the general text for the code.
        return {Answer::Failed, error[0] != '\0' ? error : curl_easy_strerror(result)};
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const std::string reason =
        "HTTP " + std::to_string(status) + (answer.empty() ? "" : " " + ServerError(answer));
    if (status >= 200 && status < 300) {
        // The answer to a query carries its own error, with 200.
        if (answer.find("\"error\"") != std::string::npos) return {Answer::Refused, reason};
        return {Answer::Written, {}};
    }
    // 400 means the server could not take a point, which WriteFront answers by splitting the
    // batch.
    if (status == 400) return {Answer::BadPoint, reason};
    // A 404 is a missing database only when the answer says so; any other 404 counts as Refused
    // below.
    if (status == 404 && answer.find("database not found") != std::string::npos) {
        return {Answer::NoDatabase, reason};
    }
    if (status == 401 || status == 403) return {Answer::LoginRefused, reason};
    if (status >= 400 && status < 500) return {Answer::Refused, reason};
    // Server errors and any other status count as Failed and are retried with the doubling
    // back-off.
    return {Answer::Failed, reason};
}

}  // namespace quorvel
