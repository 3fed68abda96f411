#include "recording/recording_reader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "recording/mapped_file.h"
#include "recording/record_assembler.h"
#include "recording/record_line.h"

namespace quorvel {
namespace {

// A recording's first line ends within its first megabyte: a file without a line end there
// (a binary file, an image) is no recording, found without reading it to its end.
constexpr size_t kFirstLineMost = size_t{1} << 20;

std::optional<std::string_view> FirstLine(std::string_view bytes) {
    const size_t end = bytes.substr(0, kFirstLineMost).find('\n');
    if (end == std::string_view::npos && bytes.size() > kFirstLineMost) return std::nullopt;
    return StripLineEnd(bytes.substr(0, end));
}

constexpr size_t kNoFile = std::numeric_limits<size_t>::max();

// What the records of a recording are drawn against, from its first record.
RecordingAxis AxisOf(const std::vector<std::unique_ptr<MappedFile>>& maps) {
    RecordFields fields;
    for (const auto& map : maps) {
        std::string_view bytes = map->Bytes();
        while (!bytes.empty()) {
            const size_t end = std::min(bytes.find('\n'), bytes.size());
            const std::string_view line = StripLineEnd(bytes.substr(0, end));
            if (!IsHeaderLine(line) && SplitRecordLine(line, fields)) {
                TimeFields time;
                DateFields date;
                if (!ParseTimeFields(fields.time, time)) return RecordingAxis::RecordNumber;
                return ParseDateFields(fields.date, date) && DateOrdersOf(date) != 0
                           ? RecordingAxis::DateTime
                           : RecordingAxis::TimeOfDay;
            }
            bytes.remove_prefix(std::min(bytes.size(), end + 1));
        }
    }
    return RecordingAxis::RecordNumber;
}

}  // namespace

ReadResult ReadRecording(const std::vector<std::string>& files, RecordingSink& sink,
                         const ReadOptions& options) {
    ReadResult result;
    std::vector<std::unique_ptr<MappedFile>> maps;
    std::vector<Block> blocks;
    uint64_t total = 0;
    RecordFields fields;
    for (size_t f = 0; f < files.size(); ++f) {
        auto map = std::make_unique<MappedFile>();
        if (!map->Open(files[f])) {
            result.status = ReadResult::Status::CannotOpen;
            result.file = files[f];
            result.error = map->Error();
            return result;
        }
        const std::string_view bytes = map->Bytes();
        bool recording = true;
        const bool read = ReadMappedBytes([&] {
            const std::optional<std::string_view> first = FirstLine(bytes);
            if (!bytes.empty() &&
                (!first || (!IsHeaderLine(*first) && !SplitRecordLine(*first, fields)))) {
                recording = false;
                return;
            }
            for (size_t begin = 0; begin < bytes.size();) {
                size_t end =
                    std::min(bytes.size(), begin + std::max<size_t>(1, options.blockBytes));
                if (end < bytes.size()) end = std::min(bytes.size(), bytes.find('\n', end) + 1);
                if (end == 0) end = bytes.size();  // no line end after the block's size
                Block& block = blocks.emplace_back();
                block.file = f;
                block.begin = begin;
                block.end = end;
                begin = end;
            }
        });
        if (!read || !recording) {
            result.status =
                read ? ReadResult::Status::NotARecording : ReadResult::Status::FileChanged;
            result.file = files[f];
            return result;
        }
        total += bytes.size();
        maps.push_back(std::move(map));
    }
    RecordingAxis axis = RecordingAxis::RecordNumber;
    if (!ReadMappedBytes([&] { axis = AxisOf(maps); })) {
        result.status = ReadResult::Status::FileChanged;
        result.file = files.front();
        return result;
    }
    RecordAssembler assembler(sink, axis, options);
    const BlockKeeps keeps = assembler.Keeps();

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t asked =
        options.threads > 0 ? static_cast<size_t>(options.threads) : std::min(cores, 8u);
    const size_t threads = std::min(blocks.size(), asked);
    // Readers stay at most this many blocks ahead of the sink, so what is held in between
    // stays small whatever the file's size.
    const size_t window = 2 * threads + 2;
    std::mutex mutex;
    std::condition_variable readyChanged, spaceChanged;
    size_t next = 0, taken = 0;
    bool stop = false;
    // The file of the first block whose bytes went from under the map, or none.
    std::atomic<size_t> changed{kNoFile};
    const auto cancelled = [&] {
        return (options.cancel && options.cancel->load()) || changed.load() != kNoFile;
    };
    const auto parse = [&](Block& block) {
        if (cancelled()) return;
        const std::string_view bytes = maps[block.file]->Bytes();
        if (!ReadMappedBytes([&] {
                ParseBlock(bytes.substr(block.begin, block.end - block.begin), block.begin == 0,
                           axis, keeps, block);
            })) {
            size_t none = kNoFile;
            changed.compare_exchange_strong(none, block.file);
        }
    };
    // Reads the block `index`, claimed under the lock, which is let go meanwhile.
    const auto read = [&](std::unique_lock<std::mutex>& lock, size_t index) {
        lock.unlock();
        parse(blocks[index]);
        lock.lock();
        blocks[index].ready = true;
        readyChanged.notify_all();
    };
    const auto work = [&] {
        LowerThisThreadPriority();
        std::unique_lock lock(mutex);
        for (;;) {
            spaceChanged.wait(lock, [&] { return stop || next < taken + window; });
            if (stop || next >= blocks.size()) return;
            read(lock, next++);
        }
    };
    // The calling thread is one of the readers: while the block it takes next is not ready, it
    // reads the next one not yet claimed. One thread reads every block that way, with no other.
    std::vector<std::thread> readers;
    for (size_t t = 1; t < threads; ++t) readers.emplace_back(work);

    uint64_t done = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        {
            std::unique_lock lock(mutex);
            while (!blocks[i].ready) {
                if (next < blocks.size() && next < taken + window) {
                    read(lock, next++);
                } else {
                    readyChanged.wait(lock);
                }
            }
        }
        const Block& block = blocks[i];
        if (!cancelled() && !ReadMappedBytes([&] {
                assembler.Take(
                    block, maps[block.file]->Bytes().substr(block.begin, block.end - block.begin));
            })) {
            size_t none = kNoFile;
            changed.compare_exchange_strong(none, block.file);
        }
        if (cancelled()) {
            const size_t file = changed.load();
            result.status =
                file == kNoFile ? ReadResult::Status::Cancelled : ReadResult::Status::FileChanged;
            if (file != kNoFile) result.file = files[file];
            break;
        }
        done += blocks[i].end - blocks[i].begin;
        blocks[i] = Block{};  // its records are in the sink now
        {
            std::lock_guard lock(mutex);
            taken = i + 1;
            spaceChanged.notify_all();
        }
        if (options.progress) options.progress(done, total);
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        spaceChanged.notify_all();
    }
    for (std::thread& reader : readers) reader.join();
    sink.Finish(static_cast<int>(asked));
    if (result.status != ReadResult::Status::Read) return result;
    result.summary = assembler.Finish();
    return result;
}

}  // namespace quorvel
