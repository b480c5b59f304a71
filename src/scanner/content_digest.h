// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner's only reader of file content: a SHA-256 of a file's sample or whole content, taken
// only while the file still carries the stamp the metadata pass saw.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"

#include <cstddef>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace tarnwick {

enum class DigestMode {
    sampleDigest,  // the first 16 KiB, and the last 16 KiB when the file is longer than that
    fullDigest,    // the whole content
};

inline constexpr std::size_t sampleRangeBytes = 16384;
inline constexpr std::size_t fullChunkBytes = 524288;
// A file of up to this size is read whole for its sample: both ranges lie within it.
inline constexpr std::size_t sampleReadBytes = 2 * sampleRangeBytes;

// Why a content read gave no digest. `noPermission`: the file could not be opened (no access,
// vanished, now a symbolic link). `unknown`: it is no longer the file the stamp describes.
class FileReadError : public std::runtime_error {
public:
    enum class Reason { noPermission, unknown };
    FileReadError(Reason reason, const std::string& what) : std::runtime_error(what), reason(reason) {}
    Reason reason;
};

// The Base64 text (44 characters) of the SHA-256 of the bytes the mode names. Throws FileReadError,
// std::system_error for a failed read, or ScanCancelled when `stop` is requested between chunks of a
// full read. Each thread keeps one read buffer and one hashing context for all its calls, so a lane
// that reads thousands of files allocates once.
std::string contentDigest(const Entry& entry, DigestMode mode, std::stop_token stop = {});

// The sample half of contentDigest, for callers that compare many samples as bytes before hashing
// any. The reads make the same stamp checks as contentDigest and throw the same errors.
//
// readSample: the bytes of the sample into `into` (at least sampleReadSize long): the whole content
// when the stamp's size is at most sampleReadBytes, else the first range followed by the last one.
// Gives the number of bytes read.
std::size_t sampleReadSize(const Entry& entry);
std::size_t readSample(const Entry& entry, std::span<unsigned char> into);
// The sample digest of what readSample read for the entry.
std::string sampleDigestOf(const Entry& entry, std::span<const unsigned char> read);
// Base64 SHA-256 of the bytes.
std::string digestText(std::span<const unsigned char> bytes);

// The pieces of the reads, for callers that read samples into their own buffers with exactly the
// stamp checks of contentDigest.
//
// The entry's file, open for reading: the constructor opens it (read-only, non-blocking, never
// through a symbolic link) and proves on the descriptor that it carries the entry's stamp, else
// throws FileReadError.
class StampedFile {
public:
    StampedFile(const Entry& entry, DigestMode mode);
    ~StampedFile();
    StampedFile(const StampedFile&) = delete;
    StampedFile& operator=(const StampedFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};
// The second stamp check, after the read: throws FileReadError when the entry's path no longer
// carries its stamp. It needs only the path, so it may run after the file was closed.
void confirmStamp(const Entry& entry);
// readSample without the final confirmStamp, which the caller owes.
std::size_t readSampleUnconfirmed(const Entry& entry, std::span<unsigned char> into);
// One read of up to into.size() bytes at the descriptor's position; 0 at the end. Throws
// std::system_error.
std::size_t readChunk(int fd, std::span<unsigned char> into);

// Called once for every file whose content is about to be read (after the open and the stamp check
// succeeded), from the reading thread, with the mode of the read (readSample counts as a sample). For tests
// and benchmarks that count reads; null (the default) turns it off. Set it only while no scan runs.
using ContentReadHook = void (*)(const Entry& entry, DigestMode mode);
void setContentReadHook(ContentReadHook hook);

}  // namespace tarnwick
