// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/content_digest.h"

#include "scanner/cancellation.h"
#include "scanner/item_status.h"
#include "scanner/read_stamp.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

namespace tarnwick {

namespace {

std::atomic<ContentReadHook> readHook{nullptr};

const EVP_MD* sha256() {
    // Fetched once: a fetch per file would search the provider tables every time.
    static const EVP_MD* const md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
        if (!fetched) throw std::runtime_error("SHA-256 is not available from OpenSSL");
        return fetched;
    }();
    return md;
}

std::string base64Digest(EVP_MD_CTX* context) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1) throw std::runtime_error("SHA-256 final failed");
    char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded), digest, static_cast<int>(length));
    return std::string(encoded, static_cast<std::size_t>(written));
}

// One hashing context and (when the thread reads in full) one read buffer per thread. Scan lanes
// are threads, so a lane allocates and page-faults these in once rather than once per file.
EVP_MD_CTX* laneContext() {
    struct Holder {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        ~Holder() { EVP_MD_CTX_free(context); }
    };
    thread_local Holder holder;
    if (!holder.context) throw std::bad_alloc();
    return holder.context;
}

unsigned char* laneBuffer() {
    thread_local std::unique_ptr<unsigned char[]> buffer;
    if (!buffer) buffer.reset(new unsigned char[fullChunkBytes]);
    return buffer.get();
}

class Sha256 {
public:
    Sha256() : context_(laneContext()) {
        if (EVP_DigestInit_ex2(context_, sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 init failed");
    }
    void update(std::span<const unsigned char> bytes) {
        if (!bytes.empty() && EVP_DigestUpdate(context_, bytes.data(), bytes.size()) != 1)
            throw std::runtime_error("SHA-256 update failed");
    }
    std::string text() { return base64Digest(context_); }

private:
    EVP_MD_CTX* context_;
};

FileReadError changedError(const Entry& entry) {
    return FileReadError(FileReadError::Reason::unknown, "the file changed: " + entry.url.path);
}

// Reads at `offset` until `length` bytes arrived or the file ended.
std::size_t readRange(int fd, unsigned char* buffer, std::size_t length, off_t offset) {
    std::size_t got = 0;
    while (got < length) {
        ssize_t n = ::pread(fd, buffer + got, length - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::system_category());
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::size_t stampedSize(const Entry& entry) {
    return static_cast<std::size_t>(std::max<std::int64_t>(0, entry.stamp.bytes));
}

}  // namespace

StampedFile::StampedFile(const Entry& entry, DigestMode mode) {
    // Non-blocking so that a fifo put in the file's place cannot hang the lane; no-follow so that a
    // symbolic link put in its place is refused rather than read.
    fd_ = ::open(entry.url.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        throw FileReadError(FileReadError::Reason::noPermission,
                            "cannot open " + entry.url.path + ": " + std::strerror(errno));
    }
    // The stamp is checked on the descriptor rather than by a second lstat of the path: that proves
    // the bytes about to be read belong to the very file the stamp describes, even if the name was
    // swapped between the open and a path check. The path is checked after the read
    // (confirmStamp), so a file renamed away or rewritten meanwhile still fails.
    const std::optional<ItemStatus> opened = readOpenItemStatus(fd_);
    if (!opened || opened->stamp != entry.stamp) {
        ::close(fd_);
        throw changedError(entry);
    }
    if (ContentReadHook hook = readHook.load(std::memory_order_acquire)) hook(entry, mode);
}

StampedFile::~StampedFile() {
    ::close(fd_);  // nothing useful to do about a failed close of a read-only file
}

void confirmStamp(const Entry& entry) {
    const std::optional<Stamp> after = readStamp(entry.url);
    if (!after || *after != entry.stamp) throw changedError(entry);
}

std::size_t readChunk(int fd, std::span<unsigned char> into) {
    for (;;) {
        const ssize_t n = ::read(fd, into.data(), into.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw std::system_error(errno, std::system_category());
    }
}

void setContentReadHook(ContentReadHook hook) {
    readHook.store(hook, std::memory_order_release);
}

std::string digestText(std::span<const unsigned char> bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.text();
}

std::size_t sampleReadSize(const Entry& entry) {
    return std::min(stampedSize(entry), sampleReadBytes);
}

std::size_t readSample(const Entry& entry, std::span<unsigned char> into) {
    const std::size_t got = readSampleUnconfirmed(entry, into);
    confirmStamp(entry);
    return got;
}

std::size_t readSampleUnconfirmed(const Entry& entry, std::span<unsigned char> into) {
    if (into.size() < sampleReadSize(entry)) throw std::invalid_argument("sample buffer too small");
    StampedFile file(entry, DigestMode::sampleDigest);
    const std::size_t size = stampedSize(entry);
    std::size_t got;
    if (size <= sampleReadBytes) {
        // Both ranges lie within these bytes: one read instead of two.
        got = readRange(file.fd(), into.data(), size, 0);
    } else {
        got = readRange(file.fd(), into.data(), sampleRangeBytes, 0);
        got += readRange(file.fd(), into.data() + got, sampleRangeBytes,
                         static_cast<off_t>(size - sampleRangeBytes));
    }
    return got;
}

std::string sampleDigestOf(const Entry& entry, std::span<const unsigned char> read) {
    const std::size_t size = stampedSize(entry);
    if (size > sampleReadBytes) return digestText(read);
    // The whole (short) content: its first range, then its last one, which overlap below 32 KiB.
    Sha256 hash;
    hash.update(read.first(std::min(read.size(), sampleRangeBytes)));
    if (size > sampleRangeBytes) hash.update(read.last(std::min(read.size(), sampleRangeBytes)));
    return hash.text();
}

std::string contentDigest(const Entry& entry, DigestMode mode, std::stop_token stop) {
    unsigned char* buffer = laneBuffer();
    if (mode == DigestMode::sampleDigest) {
        const std::size_t got = readSample(entry, std::span(buffer, fullChunkBytes));
        return sampleDigestOf(entry, std::span<const unsigned char>(buffer, got));
    }

    StampedFile file(entry, mode);
    Sha256 hash;
    for (;;) {
        const std::size_t n = readChunk(file.fd(), std::span(buffer, fullChunkBytes));
        if (n == 0) break;
        throwIfCancelled(stop);
        hash.update(std::span<const unsigned char>(buffer, n));
    }
    confirmStamp(entry);
    return hash.text();
}

}  // namespace tarnwick
