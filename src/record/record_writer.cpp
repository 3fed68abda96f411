#include "record/record_writer.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/utf8_path.h"
#include "seal/sha256.h"

namespace quorvel {
namespace {

enum class JobKind : uint8_t { File, Record, NewRun, Close, EndRecording, Look, Seal };

struct Job {
    JobKind kind;
    uint32_t offset = 0;  // of the job's bytes in the batch; of a seal, in its seals
    uint32_t size = 0;
    LocalDateTime time;  // of a record
};

// The jobs queued together: the owner fills one while the writer works through the other,
// and both keep their room, so a record costs no allocation.
struct Batch {
    std::vector<Job> jobs;
    std::string bytes;
    std::vector<std::shared_ptr<RunSeal>> seals;
    size_t recordBytes = 0;
    uint64_t records = 0;

    void Add(JobKind kind, std::string_view text = {}, const LocalDateTime& time = {}) {
        jobs.push_back(
            {kind, static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(text.size()), time});
        bytes.append(text);
    }
    void Add(std::shared_ptr<RunSeal> seal) {
        jobs.push_back({JobKind::Seal, static_cast<uint32_t>(seals.size()), 0, {}});
        seals.push_back(std::move(seal));
    }
    void Clear() {
        jobs.clear();
        bytes.clear();
        seals.clear();
        recordBytes = 0;
        records = 0;
    }
};

bool SameSecond(const LocalDateTime& a, const LocalDateTime& b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
           a.month == b.month && a.year == b.year;
}

struct TaggedEvent {
    uint64_t recording;  // how many recordings had ended before it
    RecordWriter::Event event;
};

// The recording file as the writer thread keeps it.
class FileSide {
  public:
    FileSide(std::unique_ptr<RecordFile> file, std::string_view header)
        : file_(std::move(file)), header_(header) {}
    FileSide(const FileSide&) = delete;
    FileSide& operator=(const FileSide&) = delete;
    // A writer that ends while recording (the program closing) ends its part of the run.
    ~FileSide() { LeaveSeal(); }

    void Do(const Job& job, const Batch& batch) {
        const std::string_view text = std::string_view(batch.bytes).substr(job.offset, job.size);
        switch (job.kind) {
            case JobKind::File:
                name_.assign(text);
                break;
            case JobKind::Record:
                lastTime_ = job.time;
                Write(name_, text);
                break;
            case JobKind::NewRun:
                if (file_->IsOpen()) headerPending_ = true;
                break;
            case JobKind::Close:
                CloseFile();
                break;
            case JobKind::EndRecording:
                LeaveSeal();
                CloseFile();
                writeFailing_ = pushFailing_ = false;
                ++recordingsEnded_;
                break;
            case JobKind::Look:
                Look();
                break;
            case JobKind::Seal:
                LeaveSeal();
                seal_ = batch.seals[job.offset];
                break;
        }
    }

    uint64_t Unpushed() const { return writtenSincePush_; }
    void MoveEventsTo(std::vector<TaggedEvent>& to) {
        to.insert(to.end(), std::make_move_iterator(events_.begin()),
                  std::make_move_iterator(events_.end()));
        events_.clear();
    }

  private:
    using Event = RecordWriter::Event;
    using Failure = RecordWriter::Failure;

    void Write(const std::string& name, std::string_view line) {
        if (openName_ != name) {
            CloseFile();
            Open(name);
        } else if (openFailed_ && !SameSecond(failedOpenAt_, lastTime_)) {
            // The folder may exist by now, or the other program may have let go of the file.
            Open(name);
        }
        if (!file_->IsOpen()) {
            Lost(file_->LastError());
            return;
        }
        std::string_view bytes = line;
        if (headerPending_) {
            // A file opened while the disk was full gets its header before its first record.
            withHeader_.assign(header_).append(line);
            bytes = withHeader_;
        }
        if (!file_->Write(bytes.data(), bytes.size())) {
            Lost(file_->LastError());
            return;
        }
        if (seal_) {
            sha_.Add(bytes);
            bytes_ += bytes.size();
        }
        lines_ += bytes.size() == line.size() ? 1 : 2;
        if (lines_ > kSpreadsheetRows && !toldManyLines_) {
            toldManyLines_ = true;
            Emit({Event::Kind::ManyLines, Failure::Write, lines_, {}});
        }
        headerPending_ = false;
        unsynced_ = true;
        ++writtenSincePush_;
        // The lines since the last look, kept for a remake of the file; a look that never
        // comes keeps no more than this.
        constexpr size_t kMostKept = size_t{8} << 20;
        if (sinceLook_.size() < kMostKept) sinceLook_.append(line);
        if (writeFailing_) SetFailing(writeFailing_, Failure::Write, false, {});
    }

    void Open(const std::string& name) {
        openName_ = name;
        openFailed_ = !file_->Open(name);
        if (openFailed_) failedOpenAt_ = lastTime_;
        headerPending_ = !openFailed_;
        sha_.Reset();
        bytes_ = 0;
        sealedBytes_ = 0;
        lines_ = openFailed_ ? 0 : LinesIn(name, seal_ ? &sha_ : nullptr, bytes_);
        sealedBytes_ = bytes_;
        toldManyLines_ = lines_ > kSpreadsheetRows;  // an old file was told when it grew
    }

    // The lines a file holds already; counted here, off the receive path, and when sealing
    // its bytes hashed, as the seal speaks of the whole file. A device (/dev/full, a pipe)
    // holds none that anyone reads back, and may read without end.
    static uint64_t LinesIn(const std::string& name, Sha256* sha, uint64_t& bytes) {
        const std::filesystem::path path = Utf8Path(name);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return 0;
        std::ifstream in(path, std::ios::binary);
        std::vector<char> block(size_t{1} << 20);
        uint64_t lines = 0;
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) ||
               in.gcount() > 0) {
            if (sha) sha->Add(block.data(), static_cast<size_t>(in.gcount()));
            bytes += static_cast<uint64_t>(in.gcount());
            lines +=
                static_cast<uint64_t>(std::count(block.data(), block.data() + in.gcount(), '\n'));
        }
        return lines;
    }

    // `sealed`: the file is closed as it is (not deleted meanwhile): its seal says so, after a
    // push of what it holds, so the seal never speaks of bytes the disk may not have.
    void CloseFile(bool sealed = true) {
        if (seal_ && sealed && file_->IsOpen()) {
            std::string error;
            const DiskPush push = file_->SyncJob();
            if (!push || push(error)) {
                seal_->Seal("close", Sealed());
                seal_->Push();
                TellSealFailure();
            }
        }
        file_->Close();
        sinceLook_.clear();
        unsynced_ = false;
        writtenSincePush_ = 0;  // closed without a push: as a file has always been closed
        openFailed_ = false;
        openName_.clear();
    }

    void Look() {
        if (file_->IsOpen() && !file_->NamedBy(openName_)) {
            MakeDeletedFileAnew();
        } else {
            sinceLook_.clear();
        }
        if (!unsynced_) return;
        unsynced_ = false;
        const uint64_t records = std::exchange(writtenSincePush_, 0);
        const DiskPush push = file_->SyncJob();
        std::string error;
        if (!push || push(error)) {
            if (pushFailing_) SetFailing(pushFailing_, Failure::Push, false, {});
            Checkpoint();
            return;
        }
        // What the system kept of them after a failed push is not known: none of them is.
        LostRecords(records);
        if (!pushFailing_) SetFailing(pushFailing_, Failure::Push, true, error);
    }

    void MakeDeletedFileAnew() {
        const std::string name = openName_;
        const std::string lines = std::move(sinceLook_);
        CloseFile(false);
        if (seal_) seal_->Remade(FileNameOf(name));
        uint64_t rewritten = 0;
        for (size_t start = 0; start < lines.size(); ++rewritten) {
            const size_t end = std::min(lines.find('\n', start), lines.size() - 1) + 1;
            Write(name, std::string_view(lines).substr(start, end - start));
            start = end;
        }
        Emit({Event::Kind::MadeAnew, Failure::Write, rewritten, {}});
    }

    void Lost(const std::string& reason) {
        LostRecords(1);
        if (!writeFailing_) SetFailing(writeFailing_, Failure::Write, true, reason);
    }

    void LostRecords(uint64_t count) {
        if (count == 0) return;
        if (!events_.empty() && events_.back().recording == recordingsEnded_ &&
            events_.back().event.kind == Event::Kind::Lost) {
            events_.back().event.count += count;
        } else {
            Emit({Event::Kind::Lost, Failure::Write, count, {}});
        }
    }

    void SetFailing(bool& flag, Failure failure, bool on, const std::string& reason) {
        flag = on;
        Emit({on ? Event::Kind::Failing : Event::Kind::Again, failure, 0, reason});
    }

    void Emit(Event event) { events_.push_back({recordingsEnded_, std::move(event)}); }

    SealedFile Sealed() const { return {FileNameOf(openName_), lines_, bytes_, sha_.Digest()}; }

    // What was written since the last checkpoint is on the disk: the seal says so.
    void Checkpoint() {
        if (!seal_ || !file_->IsOpen() || bytes_ == sealedBytes_) return;
        sealedBytes_ = bytes_;
        seal_->Seal("checkpoint", Sealed());
        seal_->Push();
        TellSealFailure();
    }

    void TellSealFailure() {
        if (std::optional<std::string> failure = seal_->TakeFailure()) {
            Emit({Event::Kind::SealFailing, Failure::Write, 0, std::move(*failure)});
        }
    }

    // The run's files are done with: closed, and the seal told.
    void LeaveSeal() {
        if (!seal_) return;
        CloseFile();
        seal_->Leave();
        TellSealFailure();
        seal_.reset();
    }

    static std::string FileNameOf(const std::string& path) {
        const size_t folder = path.find_last_of("/\\");
        return folder == std::string::npos ? path : path.substr(folder + 1);
    }

    std::unique_ptr<RecordFile> file_;
    std::string header_;
    std::string name_;      // the file the records go to
    std::string openName_;  // the file opened, or tried
    bool openFailed_ = false;
    LocalDateTime failedOpenAt_;
    LocalDateTime lastTime_;  // of the last record
    bool headerPending_ = false;
    bool unsynced_ = false;
    uint64_t writtenSincePush_ = 0;
    std::string sinceLook_;
    std::string withHeader_;
    bool writeFailing_ = false;
    bool pushFailing_ = false;
    uint64_t lines_ = 0;  // in the open file
    bool toldManyLines_ = false;
    std::shared_ptr<RunSeal> seal_;  // of the run, while it is sealed
    Sha256 sha_;                     // of the open file's bytes
    uint64_t bytes_ = 0;             // in the open file
    uint64_t sealedBytes_ = 0;       // at its last checkpoint
    uint64_t recordingsEnded_ = 0;
    std::vector<TaggedEvent> events_;
};

}  // namespace

struct RecordWriterState {
    RecordWriterState(std::unique_ptr<RecordFile> file, RecordQueue queue, std::string_view header)
        : side(std::move(file), header), limits(queue) {}

    std::mutex mutex;
    std::condition_variable work;      // jobs queued, or the end asked for
    std::condition_variable progress;  // a batch done: room made, or everything done
    Batch pending;
    bool busy = false;       // the writer works through a batch
    uint64_t inFlight = 0;   // records of that batch
    uint64_t unpushed = 0;   // records written since the last push, after the last batch
    size_t queuedBytes = 0;  // of records not yet written
    int looksPending = 0;
    bool stop = false;
    bool ended = false;
    std::vector<TaggedEvent> events;
    FileSide side;  // the writer thread's alone
    const RecordQueue limits;
    std::thread thread;
};

namespace {

void RunWriter(const std::shared_ptr<RecordWriterState>& shared) {
    RecordWriterState& s = *shared;
    Batch batch;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.work.wait(lock, [&] { return s.stop || !s.pending.jobs.empty(); });
        if (s.pending.jobs.empty()) break;  // the end, with everything written
        std::swap(batch, s.pending);
        s.busy = true;
        s.inFlight = batch.records;
        lock.unlock();
        int looks = 0;
        for (const Job& job : batch.jobs) {
            s.side.Do(job, batch);
            if (job.kind == JobKind::Look) ++looks;
        }
        lock.lock();
        s.busy = false;
        s.inFlight = 0;
        s.unpushed = s.side.Unpushed();
        s.queuedBytes -= batch.recordBytes;
        s.looksPending -= looks;
        s.side.MoveEventsTo(s.events);
        batch.Clear();
        s.progress.notify_all();
    }
    s.ended = true;
    s.progress.notify_all();
}

// Starts the writer at the first job, and tells it that there is work.
void Wake(const std::shared_ptr<RecordWriterState>& shared) {
    {
        std::lock_guard lock(shared->mutex);
        if (!shared->thread.joinable() && !shared->ended) {
            shared->thread = std::thread([shared] { RunWriter(shared); });
        }
    }
    shared->work.notify_one();
}

void Post(const std::shared_ptr<RecordWriterState>& shared, JobKind kind) {
    {
        std::lock_guard lock(shared->mutex);
        shared->pending.Add(kind);
    }
    Wake(shared);
}

}  // namespace

RecordWriter::RecordWriter(std::unique_ptr<RecordFile> file, RecordQueue queue,
                           std::string_view header)
    : shared_(std::make_shared<RecordWriterState>(std::move(file), queue, header)) {}

RecordWriter::~RecordWriter() {
    RecordWriterState& s = *shared_;
    std::unique_lock lock(s.mutex);
    s.stop = true;
    s.work.notify_all();
    if (!s.thread.joinable()) return;
    // What is queued still goes to the disk, but an exit does not hang on a disk that does
    // not answer: the writer then keeps what it needs and ends with the process.
    const auto longestWait = diskTimedOut_ ? std::chrono::seconds(0) : std::chrono::seconds(3);
    const bool ended = s.progress.wait_for(lock, longestWait, [&] { return s.ended; });
    std::thread thread = std::move(s.thread);
    lock.unlock();
    if (ended) {
        thread.join();
    } else {
        thread.detach();
    }
}

bool RecordWriter::Record(const std::string& fileName, std::string_view line,
                          const LocalDateTime& time) {
    RecordWriterState& s = *shared_;
    {
        std::unique_lock lock(s.mutex);
        const auto fits = [&] {
            return s.queuedBytes == 0 || s.queuedBytes + line.size() <= s.limits.bytes;
        };
        if (!fits()) {
            if (!s.limits.waitWhenFull) return false;
            s.progress.wait(lock, fits);
        }
        if (fileName != postedName_) {
            s.pending.Add(JobKind::File, fileName);
            postedName_ = fileName;
        }
        s.pending.Add(JobKind::Record, line, time);
        s.pending.recordBytes += line.size();
        ++s.pending.records;
        s.queuedBytes += line.size();
    }
    Wake(shared_);
    return true;
}

void RecordWriter::Seal(std::shared_ptr<RunSeal> seal) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->pending.Add(std::move(seal));
    }
    Wake(shared_);
}

void RecordWriter::NewRun() {
    Post(shared_, JobKind::NewRun);
}

void RecordWriter::Close() {
    Post(shared_, JobKind::Close);
}

void RecordWriter::EndRecording() {
    Post(shared_, JobKind::EndRecording);
    ++recordingsEnded_;
}

void RecordWriter::Look() {
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->looksPending;
    }
    Post(shared_, JobKind::Look);
}

bool RecordWriter::Looking() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->looksPending > 0;
}

bool RecordWriter::WaitUntilDone(std::chrono::milliseconds limit,
                                 const std::function<void()>& waiting) {
    RecordWriterState& s = *shared_;
    const auto start = std::chrono::steady_clock::now();
    const auto tellAt = start + std::chrono::seconds(1);
    bool told = !waiting;
    std::unique_lock lock(s.mutex);
    for (;;) {
        if (s.pending.jobs.empty() && !s.busy) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= start + limit) {
            diskTimedOut_ = true;
            return false;
        }
        if (!told && now >= tellAt) {
            told = true;
            lock.unlock();
            waiting();
            lock.lock();
            continue;
        }
        s.progress.wait_until(lock, told ? start + limit : std::min(start + limit, tellAt));
    }
}

uint64_t RecordWriter::Unconfirmed() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->pending.records + shared_->inFlight + shared_->unpushed;
}

std::vector<RecordWriter::Event> RecordWriter::TakeEvents() {
    std::vector<TaggedEvent> tagged;
    {
        std::lock_guard lock(shared_->mutex);
        tagged.swap(shared_->events);
    }
    std::vector<Event> events;
    for (TaggedEvent& e : tagged) {
        if (e.recording == recordingsEnded_) events.push_back(std::move(e.event));
    }
    return events;
}

}  // namespace quorvel
