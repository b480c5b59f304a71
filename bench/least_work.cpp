// SPDX-License-Identifier: GPL-3.0-or-later
// least-work FOLDER
//
// The yardstick for a scan: only the system calls and the hashing its result cannot do without, under
// the scanner's own lane limits, and nothing else (no entries, no sorting, no kinds, no address
// cleaning, no hand-over between threads). bench/run prints every scan's CPU and wall time as a ratio
// to this program's.
//
//   metadata lanes (metadataWorkers): per listed item one statx (none for a download in progress,
//     known by its name), and for a regular file the attribute calls that give its recorded sources
//     (the name list, then the values it names);
//   content lanes (contentReads): per size candidate open, fstatx, the sample reads and close; the
//     samples of one size compared as bytes;
//   then, on the content lanes, largest first: each candidate whose sample matched another read in
//     full and hashed with SHA-256 (a file held whole by its sample is hashed from the sample).
//
// Prints one line: items=N files=F candidates=C sample_reads=S full_reads=R full_bytes=B ms=T
#include "scanner/eligibility.h"
#include "scanner/huge_pages.h"
#include "scanner/lanes.h"
#include "scanner/read_origins.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using tarnwick::contentReads;
using tarnwick::metadataWorkers;

constexpr std::size_t rangeBytes = 16384;                 // each of the two sample ranges
constexpr std::size_t wholeSampleBytes = 2 * rangeBytes;  // up to this size a sample is the whole file
constexpr std::size_t chunkBytes = 524288;

struct File {
    std::string path;
    std::int64_t bytes = 0;
    bool candidate = false;  // alone in its size or hard-linked: never read
};

template <typename Body>
void inLanes(int lanes, Body body) {
    std::vector<std::thread> threads;
    for (int lane = 0; lane < lanes; ++lane) threads.emplace_back([&body, lane] { body(lane); });
    for (std::thread& thread : threads) thread.join();
}

bool listed(std::string_view names, std::string_view name) {
    for (std::string_view rest = names; !rest.empty();) {
        const std::size_t end = rest.find('\0');
        if (rest.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// The attribute calls that give a file's recorded sources: the list of names, the where-from list
// when there is one, else the origin and referrer addresses.
void readAttributes(const std::string& path) {
    thread_local char names[512];
    thread_local char value[4096];
    const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
    if (size <= 0) return;
    const std::string_view all(names, static_cast<std::size_t>(size));
    if (listed(all, tarnwick::whereFromsAttribute) &&
        ::lgetxattr(path.c_str(), tarnwick::whereFromsAttribute, value, sizeof value) > 0)
        return;
    for (const char* name : {tarnwick::originAttribute, tarnwick::referrerAttribute})
        if (listed(all, name)) ::lgetxattr(path.c_str(), name, value, sizeof value);
}

struct Sha256 {
    Sha256() : md(EVP_MD_fetch(nullptr, "SHA2-256", nullptr)), context(EVP_MD_CTX_new()) {}
    ~Sha256() {
        EVP_MD_CTX_free(context);
        EVP_MD_free(md);
    }
    void digest(const unsigned char* bytes, std::size_t size) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, bytes, size);
        EVP_DigestFinal_ex(context, out, &length);
    }
    EVP_MD* md;
    EVP_MD_CTX* context;
};

}  // namespace

int main(int argc, char** argv) {
    // The same heaps as the application's.
    tarnwick::startWithHugePages(argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: least-work FOLDER\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string folder = argv[1];
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

    std::vector<std::string> listedPaths;
    {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
        if (!dir) {
            std::perror(folder.c_str());
            return 1;
        }
        while (const dirent* item = ::readdir(dir.get()))
            if (item->d_name[0] != '.' &&
                !tarnwick::isPartialDownload(tarnwick::FileUrl::fromPath(item->d_name)))
                listedPaths.push_back(folder + "/" + item->d_name);
    }

    // Metadata lanes.
    std::vector<File> files(listedPaths.size());
    std::vector<char> regular(listedPaths.size(), 0);
    std::atomic<std::size_t> next{0};
    inLanes(metadataWorkers(), [&](int) {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < listedPaths.size();) {
            struct statx sx;
            if (::statx(AT_FDCWD, listedPaths[i].c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                        STATX_BASIC_STATS | STATX_BTIME, &sx) != 0 ||
                (sx.stx_mode & S_IFMT) != S_IFREG)
                continue;
            readAttributes(listedPaths[i]);
            regular[i] = 1;
            files[i].path = std::move(listedPaths[i]);
            files[i].bytes = static_cast<std::int64_t>(sx.stx_size);
            files[i].candidate = sx.stx_nlink == 1;
        }
    });

    // Size groups of two or more.
    std::vector<File*> bySize;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (regular[i] && files[i].candidate) bySize.push_back(&files[i]);
    std::sort(bySize.begin(), bySize.end(), [](const File* a, const File* b) { return a->bytes < b->bytes; });
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    std::size_t candidates = 0;
    for (std::size_t s = 0; s < bySize.size();) {
        std::size_t e = s + 1;
        while (e < bySize.size() && bySize[e]->bytes == bySize[s]->bytes) ++e;
        if (e - s >= 2) {
            groups.emplace_back(s, e);
            candidates += e - s;
        }
        s = e;
    }

    // Content lanes: samples, compared as bytes within a size.
    const int readers = contentReads();
    std::vector<std::vector<const File*>> fullByLane(static_cast<std::size_t>(readers));
    std::atomic<std::size_t> sampleReads{0};
    next = 0;
    inLanes(readers, [&](int lane) {
        Sha256 sha;
        std::vector<unsigned char> samples;
        std::vector<std::pair<std::size_t, const File*>> read;  // offset into samples, file
        for (std::size_t g; (g = next.fetch_add(1, std::memory_order_relaxed)) < groups.size();) {
            const auto [s, e] = groups[g];
            const auto bytes = static_cast<std::size_t>(bySize[s]->bytes);
            const std::size_t sample = std::min(bytes, wholeSampleBytes);
            samples.resize(sample * (e - s));
            read.clear();
            for (std::size_t k = s; k < e; ++k) {
                const int fd =
                    ::open(bySize[k]->path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0) continue;
                struct statx sx;
                unsigned char* into = samples.data() + read.size() * sample;
                bool ok = ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) == 0;
                if (ok && bytes <= wholeSampleBytes) {
                    ok = ::pread(fd, into, sample, 0) == static_cast<ssize_t>(sample);
                } else if (ok) {
                    ok = ::pread(fd, into, rangeBytes, 0) == static_cast<ssize_t>(rangeBytes) &&
                         ::pread(fd, into + rangeBytes, rangeBytes, static_cast<off_t>(bytes - rangeBytes)) ==
                             static_cast<ssize_t>(rangeBytes);
                }
                ::close(fd);
                if (ok) read.emplace_back(read.size() * sample, bySize[k]);
            }
            sampleReads.fetch_add(read.size(), std::memory_order_relaxed);
            auto less = [&](const auto& a, const auto& b) {
                return std::memcmp(samples.data() + a.first, samples.data() + b.first, sample) < 0;
            };
            std::sort(read.begin(), read.end(), less);
            for (std::size_t r = 0; r < read.size();) {
                std::size_t end = r + 1;
                while (end < read.size() && !less(read[r], read[end])) ++end;
                if (end - r >= 2) {
                    if (bytes <= wholeSampleBytes)
                        sha.digest(samples.data() + read[r].first, sample);  // one digest serves the run
                    else
                        for (std::size_t k = r; k < end; ++k)
                            fullByLane[static_cast<std::size_t>(lane)].push_back(read[k].second);
                }
                r = end;
            }
        }
    });

    // Content lanes: full reads, largest first.
    std::vector<const File*> full;
    for (auto& lane : fullByLane) full.insert(full.end(), lane.begin(), lane.end());
    std::sort(full.begin(), full.end(), [](const File* a, const File* b) { return a->bytes > b->bytes; });
    std::atomic<std::uint64_t> fullBytes{0};
    next = 0;
    inLanes(readers, [&](int) {
        Sha256 sha;
        std::vector<unsigned char> buffer(chunkBytes);
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < full.size();) {
            const int fd = ::open(full[i]->path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            struct statx sx;
            ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx);
            EVP_DigestInit_ex(sha.context, sha.md, nullptr);
            for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
                EVP_DigestUpdate(sha.context, buffer.data(), static_cast<std::size_t>(got));
                fullBytes.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
            }
            EVP_DigestFinal_ex(sha.context, out, &length);
            ::close(fd);
        }
    });

    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::size_t regularCount = static_cast<std::size_t>(std::count(regular.begin(), regular.end(), 1));
    std::printf(
        "items=%zu files=%zu candidates=%zu sample_reads=%zu full_reads=%zu full_bytes=%llu ms=%.0f\n",
        files.size(), regularCount, candidates, sampleReads.load(), full.size(),
        static_cast<unsigned long long>(fullBytes.load()), ms);
    return 0;
}
