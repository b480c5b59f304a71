// SPDX-License-Identifier: GPL-3.0-or-later
// Micro-benchmarks of what dominates a scan at scale: the cache's JSON form of 100,000 entries, the
// per-item reading, kind classification and full-content hashing throughput.
#include "records/record_json.h"
#include "scanner/content_digest.h"
#include "scanner/eligibility.h"
#include "scanner/read_entry.h"
#include "scanner/read_stamp.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnwick;

namespace {

// Builds `count` entries whose optional fields vary with the index, so the JSON covers both
// present and absent values: two in three carry an origin (i % 3 != 0) and one in ten a digest.
// Index 0, for example, has a digest but no origin, and index 1 has an origin but no digest.
std::vector<Entry> syntheticEntries(std::size_t count) {
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Entry entry;
        entry.url = FileUrl::fromPath("/home/user/Downloads/report " + std::to_string(i) + " (1).pdf");
        // The inode differs for each entry, and the byte sizes cycle below 65536: i = 2000 gives
        // 74000 % 65536 = 8464.
        entry.stamp = Stamp{.inode = 1000000 + i,
                            .bytes = static_cast<std::int64_t>(i * 37 % 65536),
                            .seconds = 1700000000,
                            .nanos = static_cast<std::int64_t>(i % 1000000000),
                            .changeSeconds = 1700000001,
                            .changeNanos = 123456789,
                            .device = 2049,
                            .links = 1};
        entry.arrived = Instant::fromUnix(1700000000 + static_cast<std::int64_t>(i), 5000);
        entry.kind = Kind::documents;
        if (i % 3 != 0) entry.origins = {"https://example.com/files/" + std::to_string(i)};
        if (i % 10 == 0) entry.digest = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A private folder of files, removed when the process ends.
class Fixture {
public:
    // Every benchmark shares one folder. It is created on first use, and the static's destructor
    // removes it at process exit.
    static Fixture& instance() {
        static Fixture fixture;
        return fixture;
    }
    const std::string& path() const { return path_; }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // Fills the file with a 1 MiB pattern repeated, the last piece cut to what remains, so 1024
    // bytes is a single short write. It throws if the file cannot be created or a write comes up
    // short.
    std::string write(const std::string& name, std::size_t bytes) {
        const std::string file = path_ + "/" + name;
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + file);
        std::string chunk(1 << 20, 'x');
        // Each byte comes from bits 24 to 31 of i times the constant, so the content varies
        // instead of being all 'x'.
        for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 2654435761u >> 24);
        for (std::size_t left = bytes; left > 0;) {
            const std::size_t n = std::min(left, chunk.size());
            if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n))
                throw std::runtime_error("write failed");
            left -= n;
        }
        ::close(fd);
        return file;
    }

private:
    // The constructor is private, so only instance() makes a Fixture. mkdtemp rewrites the X's in
    // place, which leaves `pattern` holding the created path.
    Fixture() {
        std::string pattern = "/tmp/tarnwick-micro-bench-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    std::string path_;
};

// Each iteration encodes the same 100,000 entries. Items processed counts entries, so the report
// reads as entries per second.
void encodeEntries100k(benchmark::State& state) {
    const auto entries = syntheticEntries(100000);
    for (auto _ : state) benchmark::DoNotOptimize(encodeEntries(entries));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(encodeEntries100k)->Unit(benchmark::kMillisecond);

void decodeEntries100k(benchmark::State& state) {
    // The JSON is encoded once, outside the loop, so only decoding is timed.
    const std::string json = encodeEntries(syntheticEntries(100000));
    for (auto _ : state) benchmark::DoNotOptimize(decodeEntries(json));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(decodeEntries100k)->Unit(benchmark::kMillisecond);

void readEntryPerFile(benchmark::State& state) {
    Fixture& fixture = Fixture::instance();
    std::vector<FileUrl> urls;
    static const char* const names[] = {"paper.pdf", "photo.jpg", "setup.dmg",
                                        "notes.txt", "clip.mp4",  "data.bin"};
    // Writes 256 files of 1 KiB that cycle through six name endings; O_TRUNC rewrites them if the
    // function is entered again. Only even-numbered files get an origin attribute, so reads
    // alternate between having a source and having none.
    for (int i = 0; i < 256; ++i) {
        const std::string file = fixture.write("entry-" + std::to_string(i) + "-" + names[i % 6], 1024);
        if (i % 2 == 0) {
            const std::string origin = "https://example.com/download/" + std::to_string(i);
            ::lsetxattr(file.c_str(), "user.xdg.origin.url", origin.data(), origin.size(), 0);
        }
        urls.push_back(FileUrl::fromPath(file));
    }
    std::size_t i = 0;
    // Cycling through all 256 URLs means consecutive reads hit different files.
    for (auto _ : state) benchmark::DoNotOptimize(readEntry(urls[i++ % urls.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readEntryPerFile);

void classifyKindPerName(benchmark::State& state) {
    std::vector<FileUrl> urls;
    // The 16 names mix upper case, double extensions, an unknown extension and an empty one.
    // Classification works from the name alone, so no files are needed.
    static const char* const extensions[] = {"pdf", "JPG",  "dmg", "tar.gz", "md", "mp4", "m4a",  "heic",
                                             "svg", "xlsx", "tgz", "weird",  "",   "csv", "html", "key"};
    for (const char* extension : extensions)
        urls.push_back(FileUrl::fromPath(std::string("/tmp/some file.") + extension));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(classifyKind(urls[i++ % urls.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(classifyKindPerName);

void contentDigestThroughput(benchmark::State& state) {
    // The argument is the DigestMode cast from int. Full mode hashes a 64 MiB file, and sample
    // mode a 1 MiB file.
    const auto mode = static_cast<DigestMode>(state.range(0));
    const std::size_t bytes = mode == DigestMode::fullDigest ? (64u << 20) : (1u << 20);
    Fixture& fixture = Fixture::instance();
    Entry entry;
    entry.url = FileUrl::fromPath(fixture.write("digest-" + std::to_string(state.range(0)), bytes));
    entry.stamp = *readStamp(entry.url);
    for (auto _ : state) benchmark::DoNotOptimize(contentDigest(entry, mode));
    // In sample mode only the two 16 KiB ranges count toward the byte rate, 32768 bytes per
    // iteration, whatever the file's size.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(mode == DigestMode::fullDigest ? bytes : 2 * 16384));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(contentDigestThroughput)
    ->Arg(static_cast<int>(DigestMode::sampleDigest))
    ->Arg(static_cast<int>(DigestMode::fullDigest))
    ->ArgNames({"full"});

}  // namespace

BENCHMARK_MAIN();
