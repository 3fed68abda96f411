#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_file.h"
#include "record/run_seal.h"
#include "regional/date_time_text.h"

namespace quorvel {

// The header line, Windows-1250 ("Ś" is 0x8C), written whenever a file is opened.
inline constexpr std::string_view kCsvHeader =
    "DATA;GODZINA;LICZNIK;WEJ\x8C"
    "CIE 1;WEJ\x8C"
    "CIE 2;FUNKCJA 1;FUNKCJA 2;\r\n";

// The rows a spreadsheet keeps of a file; it drops the rest without a word.
inline constexpr uint64_t kSpreadsheetRows = 1048576;

struct RecordWriterState;  // shared with the writer thread, which may outlive the writer

// How many records may wait for the disk, and what happens to the next one when that many do.
struct RecordQueue {
    // About twenty minutes of full lines at the module's top rate.
    size_t bytes = size_t{8} << 20;
    // A producer that does not keep the module's pace (a tool making a file, a benchmark)
    // waits for room; the receive path loses the record instead, counted and told.
    bool waitWhenFull = false;
};

// Writes the records to their files on a thread of its own, so that the receive path never
// waits for a disk: a frozen file system, a network share that stalls, a USB stick that takes
// seconds to take a write or to push one. The records wait in a bounded queue meanwhile, and
// go to the disk in order, each with its own write as soon as the disk takes it.
//
// The file side keeps the rules of a recording file: a file is opened by its first record and
// gets its header with it; a file that cannot be opened is tried again at a record of a later
// second; a failed write loses that record only; a look once a second finds a file deleted
// meanwhile (made anew with its header and the records since the look before) and pushes what
// was written to the disk. What it finds (records lost, failures starting and ending, a file
// made anew) waits as events for the owner to take on its own thread.
//
// Thread safety: every call from one thread (the owner's); the file is touched only by the
// writer thread. Destruction waits a few seconds at most for a disk that does not answer,
// and not at all once a wait for it has timed out, then leaves the writer to the end of the
// process: an exit never hangs on a stuck disk.
class RecordWriter {
  public:
    enum class Failure { Write, Push };
    struct Event {
        enum class Kind {
            Lost,         // `count` records lost
            Failing,      // `failure` started, for `reason` (the system's text)
            Again,        // `failure` ended
            MadeAnew,     // the file was deleted; made anew with `count` records rewritten
            ManyLines,    // the file has passed kSpreadsheetRows lines
            SealFailing,  // the run's seal cannot be written, for `reason`
        };
        Kind kind;
        Failure failure = Failure::Write;
        uint64_t count = 0;
        std::string reason;
    };

    // `header` begins every file it opens.
    RecordWriter(std::unique_ptr<RecordFile> file, RecordQueue queue,
                 std::string_view header = kCsvHeader);
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;
    ~RecordWriter();

    // Queues one line for `fileName` (UTF-8), stamped `time`; false when the queue is full
    // and the line is lost.
    bool Record(const std::string& fileName, std::string_view line, const LocalDateTime& time);
    // From the next record on, the files are sealed by `seal` (none: not sealed), until the
    // recording ends.
    void Seal(std::shared_ptr<RunSeal> seal);
    // The next record begins a new run: the open file gets the header line again.
    void NewRun();
    // Closes the file; the next record opens it again, with a header.
    void Close();
    // Closes the file and forgets the recording's failures: recording was switched off.
    // Events of the recording before are not handed out any more.
    void EndRecording();
    // The once-a-second look at the file and push to the disk.
    void Look();
    // A look asked for has not ended yet.
    bool Looking() const;
    // Waits until everything asked for so far is done, at most `limit`; `waiting` is called
    // once when that takes longer than a second. false when the limit passed first.
    bool WaitUntilDone(std::chrono::milliseconds limit, const std::function<void()>& waiting);
    // Records queued or written but not yet known to be on the disk.
    uint64_t Unconfirmed() const;
    // What the writer found since the last call, in order.
    std::vector<Event> TakeEvents();

  private:
    std::shared_ptr<RecordWriterState> shared_;
    std::string postedName_;        // the file named by the last record queued
    uint64_t recordingsEnded_ = 0;  // EndRecording calls so far
    bool diskTimedOut_ = false;     // a WaitUntilDone ran out of time
};

}  // namespace quorvel
