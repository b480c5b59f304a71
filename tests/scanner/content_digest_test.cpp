// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/content_digest.h"

#include "scanner/cancellation.h"
#include "support/stamped_entry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace tarnwick {
namespace {

using test::TempDir;
using test::writeFile;

std::string sha256Base64(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char text[64];
    const int written = EVP_EncodeBlock(text, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<char*>(text), static_cast<std::size_t>(written));
}

// Bytes that differ at every position, so a wrong range gives a wrong digest.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return bytes;
}

Entry entryFor(const std::string& path) {
    return test::stampedEntry(FileUrl::fromPath(path));
}

FileReadError::Reason failureOf(const Entry& entry, DigestMode mode = DigestMode::sampleDigest) {
    try {
        contentDigest(entry, mode);
    } catch (const FileReadError& error) {
        return error.reason;
    }
    ADD_FAILURE() << "no FileReadError for " << entry.url.path;
    return FileReadError::Reason::unknown;
}

TEST(ContentDigest, KnownDigestsAsPaddedBase64) {
    TempDir dir;
    writeFile(dir / "empty", "");
    writeFile(dir / "abc", "abc");
    for (auto mode : {DigestMode::sampleDigest, DigestMode::fullDigest}) {
        EXPECT_EQ(contentDigest(entryFor(dir / "empty"), mode),
                  "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
        EXPECT_EQ(contentDigest(entryFor(dir / "abc"), mode), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    }
}

TEST(ContentDigest, SampleCoversTheFirstAndLast16KiB) {
    TempDir dir;
    const std::size_t sizes[] = {100, 16383, 16384, 16385, 32767, 32768, 40000, 3 * fullChunkBytes + 7};
    for (std::size_t size : sizes) {
        const std::string bytes = patterned(size);
        const std::string path = dir / ("f" + std::to_string(size));
        writeFile(path, bytes);
        const Entry entry = entryFor(path);
        // Up to 16,384 bytes there is one range only; from 16,385 on the tail range follows and
        // overlaps the head until 32,768 (16,385 bytes: offsets 0 and 1).
        std::string sampled = bytes.substr(0, 16384);
        if (size >= 16385) sampled += bytes.substr(size - 16384);
        EXPECT_EQ(contentDigest(entry, DigestMode::sampleDigest), sha256Base64(sampled)) << size;
        EXPECT_EQ(contentDigest(entry, DigestMode::fullDigest), sha256Base64(bytes)) << size;
    }
}

TEST(ContentDigest, RefusesAFileThatIsNoLongerTheStampedOne) {
    TempDir dir;
    writeFile(dir / "a", "original");
    writeFile(dir / "target", "other");

    Entry gone = entryFor(dir / "a");
    ASSERT_EQ(::unlink((dir / "a").c_str()), 0);
    EXPECT_EQ(failureOf(gone), FileReadError::Reason::noPermission);

    writeFile(dir / "b", "original");
    Entry linked = entryFor(dir / "b");
    ASSERT_EQ(::unlink((dir / "b").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "b").c_str()), 0);
    EXPECT_EQ(failureOf(linked), FileReadError::Reason::noPermission);  // the link is never followed

    writeFile(dir / "c", "original");
    Entry rewritten = entryFor(dir / "c");
    rewritten.stamp.nanos += 1;  // as if the file had been written since it was stamped
    EXPECT_EQ(failureOf(rewritten, DigestMode::fullDigest), FileReadError::Reason::unknown);

    writeFile(dir / "d", "original");
    Entry chmodded = entryFor(dir / "d");
    ASSERT_EQ(::chmod((dir / "d").c_str(), 0600), 0);  // status change only: still a different stamp
    EXPECT_EQ(failureOf(chmodded), FileReadError::Reason::unknown);
}

TEST(ContentDigest, AFifoInTheFilesPlaceFailsAtOnce) {
    TempDir dir;
    writeFile(dir / "pipe", "original");
    Entry entry = entryFor(dir / "pipe");
    ASSERT_EQ(::unlink((dir / "pipe").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    // No writer ever opens the fifo: a blocking open or read would hang here.
    auto outcome = std::async(std::launch::async, [&] { return failureOf(entry, DigestMode::fullDigest); });
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(outcome.get(), FileReadError::Reason::unknown);
}

TEST(ContentDigest, AFullReadStopsBetweenChunks) {
    TempDir dir;
    writeFile(dir / "big", patterned(2 * fullChunkBytes));
    writeFile(dir / "empty", "");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(contentDigest(entryFor(dir / "big"), DigestMode::fullDigest, stop.get_token()),
                 ScanCancelled);
    // A sample read is short and never stops; an empty file has no chunk to stop before. Both still
    // give the file's digest.
    const std::string big = patterned(2 * fullChunkBytes);
    EXPECT_EQ(contentDigest(entryFor(dir / "big"), DigestMode::sampleDigest, stop.get_token()),
              sha256Base64(big.substr(0, 16384) + big.substr(big.size() - 16384)));
    EXPECT_EQ(contentDigest(entryFor(dir / "empty"), DigestMode::fullDigest, stop.get_token()),
              "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
}

}  // namespace
}  // namespace tarnwick
