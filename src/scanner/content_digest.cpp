#include "scanner/content_digest.h"

#include "scanner/cancellation.h"
#include "scanner/read_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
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

// One read buffer and one hashing context per thread. Scan lanes are threads, so this is one buffer
// per lane, touched (and page-faulted in) once rather than once per file.
struct LaneScratch {
    std::unique_ptr<unsigned char[]> buffer{new unsigned char[fullChunkBytes]};
    EVP_MD_CTX* context = EVP_MD_CTX_new();

    LaneScratch() {
        if (!context) throw std::bad_alloc();
    }
    ~LaneScratch() { EVP_MD_CTX_free(context); }
    LaneScratch(const LaneScratch&) = delete;
    LaneScratch& operator=(const LaneScratch&) = delete;
};

LaneScratch& laneScratch() {
    thread_local LaneScratch scratch;
    return scratch;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);  // nothing useful to do about a failed close of a read-only file
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The same conversion readStamp makes from its lstat, applied to the open descriptor.
Stamp stampOf(const struct stat& st) {
    Stamp stamp;
    stamp.device = static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_dev));
    stamp.inode = st.st_ino;
    stamp.bytes = st.st_size;
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanos = st.st_mtim.tv_nsec;
    stamp.changeSeconds = st.st_ctim.tv_sec;
    stamp.changeNanos = st.st_ctim.tv_nsec;
    stamp.links =
        static_cast<std::uint16_t>(std::min<nlink_t>(st.st_nlink, std::numeric_limits<std::uint16_t>::max()));
    return stamp;
}

[[noreturn]] void throwReadError(int error) {
    throw std::system_error(error, std::system_category());
}

FileReadError changedError(const Entry& entry) {
    return FileReadError(FileReadError::Reason::unknown, "the file changed: " + entry.url.path);
}

// Reads up to `length` bytes at `offset` into the buffer, stopping early only at the end of the file.
std::size_t readRange(int fd, unsigned char* buffer, std::size_t length, off_t offset) {
    std::size_t got = 0;
    while (got < length) {
        ssize_t n = ::pread(fd, buffer + got, length - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            throwReadError(errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

void update(EVP_MD_CTX* context, const unsigned char* bytes, std::size_t length) {
    if (length > 0 && EVP_DigestUpdate(context, bytes, length) != 1)
        throw std::runtime_error("SHA-256 update failed");
}

}  // namespace

void setContentReadHook(ContentReadHook hook) {
    readHook.store(hook, std::memory_order_release);
}

std::string contentDigest(const Entry& entry, DigestMode mode, std::stop_token stop) {
    const EVP_MD* md = sha256();
    LaneScratch& scratch = laneScratch();

    // Non-blocking so that a fifo put in the file's place cannot hang the lane; no-follow so that a
    // symbolic link put in its place is refused rather than read.
    Descriptor file(::open(entry.url.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) {
        throw FileReadError(FileReadError::Reason::noPermission,
                            "cannot open " + entry.url.path + ": " + std::strerror(errno));
    }
    // The stamp is checked on the descriptor rather than by a second lstat of the path: that proves
    // the bytes about to be read belong to the very file the stamp describes, even if the name was
    // swapped between the open and a path check. The path is checked after the read (below), so a
    // file that was renamed away or rewritten meanwhile still fails.
    struct stat opened;
    if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || stampOf(opened) != entry.stamp)
        throw changedError(entry);

    if (ContentReadHook hook = readHook.load(std::memory_order_acquire)) hook(entry, mode);

    EVP_MD_CTX* context = scratch.context;
    if (EVP_DigestInit_ex2(context, md, nullptr) != 1) throw std::runtime_error("SHA-256 init failed");
    unsigned char* buffer = scratch.buffer.get();

    if (mode == DigestMode::sampleDigest) {
        update(context, buffer, readRange(file.get(), buffer, sampleRangeBytes, 0));
        const auto bytes = entry.stamp.bytes;
        if (bytes > static_cast<std::int64_t>(sampleRangeBytes)) {
            const off_t tail = static_cast<off_t>(bytes - static_cast<std::int64_t>(sampleRangeBytes));
            update(context, buffer, readRange(file.get(), buffer, sampleRangeBytes, tail));
        }
    } else {
        for (;;) {
            ssize_t n = ::read(file.get(), buffer, fullChunkBytes);
            if (n < 0) {
                if (errno == EINTR) continue;
                throwReadError(errno);
            }
            if (n == 0) break;
            throwIfCancelled(stop);
            update(context, buffer, static_cast<std::size_t>(n));
        }
    }

    const std::optional<Stamp> after = readStamp(entry.url);
    if (!after || *after != entry.stamp) throw changedError(entry);

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1) throw std::runtime_error("SHA-256 final failed");
    char text[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text), digest, static_cast<int>(length));
    return std::string(text, static_cast<std::size_t>(written));
}

}  // namespace tarnwick
