// SPDX-License-Identifier: GPL-3.0-or-later
// scan-bench [--previous ENTRIES.json] [--out ENTRIES.json] [--samples-in KEYS] [--samples-out KEYS]
//            [--runs N] FOLDER
//
// Runs the folder scan N times (the previous entries, if given, feed every run, as the cached scan
// does) and prints one line per run:
//   entries=E skipped=S candidates=C digests=D groups=G ms=T
// followed by the content reads of that run:
//   reads sample=R full=F full_bytes=B
// (full counts only files actually read in full: a digest taken over from the previous entries is not).
// With --previous, a first line gives the time to decode the previous entries:
//   previous entries=E ms=T
// --samples-out writes the sample keys of the last run, and --samples-in feeds such keys to every
// run, as the library keeps them beside the entries.
// A relative FOLDER is taken relative to the working directory, as a shell user means it.
#include "records/record_json.h"
#include "scanner/content_digest.h"
#include "scanner/huge_pages.h"
#include "scanner/scan_folder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

using namespace tarnwick;

namespace {

std::atomic<std::uint64_t> sampleReads{0};
std::atomic<std::uint64_t> fullReads{0};
std::atomic<std::uint64_t> fullBytes{0};

void countRead(const Entry& entry, DigestMode mode) {
    if (mode == DigestMode::sampleDigest) {
        sampleReads.fetch_add(1, std::memory_order_relaxed);
    } else {
        fullReads.fetch_add(1, std::memory_order_relaxed);
        fullBytes.fetch_add(static_cast<std::uint64_t>(entry.stamp.bytes), std::memory_order_relaxed);
    }
}

// The whole file as one piece of memory, as the library gets a cached list from its database in
// one piece: mapped rather than copied, so the bytes come straight from the page cache.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot read " + path);
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            throw std::runtime_error("cannot read " + path);
        }
        size_ = static_cast<std::size_t>(st.st_size);
        if (size_ > 0) {
            data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (data_ == MAP_FAILED) data_ = nullptr;
        }
        ::close(fd);
        if (size_ > 0 && !data_) throw std::runtime_error("cannot read " + path);
    }
    ~MappedFile() {
        if (data_) ::munmap(data_, size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::string_view text() const { return {static_cast<const char*>(data_), size_}; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// URLs are made from absolute paths: "corpus" alone would become the host of "file://corpus/...".
std::string absoluteFolder(const std::string& folder) {
    if (!folder.empty() && folder[0] == '/') return folder;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) throw std::runtime_error("cannot make " + folder + " absolute: " + error.message());
    return absolute.string();
}

void writeWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

int usage() {
    std::fprintf(stderr,
                 "usage: scan-bench [--previous ENTRIES.json] [--out ENTRIES.json] [--samples-in KEYS] "
                 "[--samples-out KEYS] [--runs N] FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The same heaps as the application's.
    tarnwick::startWithHugePages(argv);
    std::string previousPath, outPath, samplesIn, samplesOut, folder;
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--previous" || arg == "--out" || arg == "--runs" || arg == "--samples-in" ||
             arg == "--samples-out") &&
            i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--previous") previousPath = value;
            if (arg == "--samples-in") samplesIn = value;
            if (arg == "--samples-out") samplesOut = value;
            if (arg == "--out") outPath = value;
            if (arg == "--runs") runs = std::atoi(value.c_str());
        } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
            folder = arg;
        } else {
            return usage();
        }
    }
    if (folder.empty() || runs < 1) return usage();

    try {
        const FileUrl folderUrl = FileUrl::fromPath(absoluteFolder(folder));
        std::vector<Entry> previous;
        if (!previousPath.empty()) {
            const auto start = std::chrono::steady_clock::now();
            previous = decodeEntries(MappedFile(previousPath).text());
            const auto ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::printf("previous entries=%zu ms=%.0f\n", previous.size(), ms);
        }
        SampleKeys knownSamples;
        if (!samplesIn.empty()) knownSamples = SampleKeys::parse(MappedFile(samplesIn).text());
        ScanOptions options;
        options.previousSampleKeys = [&knownSamples]() -> const SampleKeys& { return knownSamples; };
        setContentReadHook(countRead);

        ScanResult last;
        for (int run = 0; run < runs; ++run) {
            sampleReads = 0;
            fullReads = 0;
            fullBytes = 0;
            std::size_t candidates = 0;
            auto progress = [&candidates](const QString& text) {
                if (!text.startsWith(QStringLiteral("Verifying "))) return;
                std::size_t n = 0;  // the count may carry the locale's group separators
                for (QChar c : text)
                    if (c.isDigit()) n = n * 10 + static_cast<std::size_t>(c.digitValue());
                candidates = n;
            };
            const auto start = std::chrono::steady_clock::now();
            last = scanFolder(folderUrl, previous, progress, {}, options);
            const auto ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

            std::size_t digests = 0;
            std::map<std::string_view, std::size_t> byDigest;
            for (const Entry& entry : last.entries)
                if (entry.digest) {
                    ++digests;
                    ++byDigest[*entry.digest];
                }
            std::size_t groups = 0;
            for (const auto& [digest, count] : byDigest)
                if (count >= 2) ++groups;
            std::printf("entries=%zu skipped=%zu candidates=%zu digests=%zu groups=%zu ms=%.0f\n",
                        last.entries.size(), last.skipped, candidates, digests, groups, ms);
            std::printf("reads sample=%llu full=%llu full_bytes=%llu\n",
                        static_cast<unsigned long long>(sampleReads.load()),
                        static_cast<unsigned long long>(fullReads.load()),
                        static_cast<unsigned long long>(fullBytes.load()));
            std::fflush(stdout);
        }
        if (!outPath.empty()) writeWhole(outPath, encodeEntries(last.entries));
        if (!samplesOut.empty()) writeWhole(samplesOut, last.sampleKeys.serialized());
        // The figures are out; taking apart hundreds of thousands of strings would only add to the
        // process's time, and the system reclaims the memory at once.
        std::fflush(nullptr);
        std::_Exit(0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "scan-bench: %s\n", error.what());
        return 1;
    }
}
