// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/sample_builder.h"

#include "scanner/read_origins.h"
#include "scanner/unique_fd.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tarnwick {

namespace {

constexpr char pictureName[] = "Palette study.png";
constexpr char mediaMarker[] = ".media-ready";
constexpr char textMarker[] = ".ready";

struct SampleText {
    const char* name;
    std::string_view content;
    int hoursBefore;   // the modification time is this many hours before the moment of writing
    const char* host;  // where it was downloaded from, or none
};

// Newest first. The first two are one pair of exact duplicates from the same place.
constexpr SampleText sampleTexts[] = {
    {"Project brief.txt", "A short creative brief for the autumn launch.", 0, "northwind.example"},
    {"Project brief (1).txt", "A short creative brief for the autumn launch.", 1, "northwind.example"},
    {"Meeting notes.md", "# Field notes\nReview the cover options on Thursday.", 2, nullptr},
    {"Typography checklist.txt", "Check contrast, hierarchy, spacing, and optical alignment.", 3,
     "lanternworks.example"},
    {"Inventory.csv", "Item,Quantity\nNotebook,12\nPencil,24", 4, "fieldstone.example"},
    {"Release notes.md", "# Release notes\nFirst edition.", 5, "meridian-press.example"},
};

// Says which file or folder could not be made, followed by the platform's reason.
[[noreturn]] void fail(int error, const std::string& path) {
    throw std::system_error(error, std::generic_category(),
                            QCoreApplication::translate("Workspace", "Could not make %1")
                                .arg(QString::fromStdString(path))
                                .toStdString());
}

// The open sample folder: its descriptor for every call, its path for every message.
struct SampleFolder {
    int fd;
    const FileUrl& url;
    std::string pathOf(const char* name) const { return url.appending(name).path; }
};

void makeFolders(const FileUrl& folder) {
    if (::mkdir(folder.path.c_str(), 0777) == 0) return;
    int error = errno;
    if (error == ENOENT) {
        const FileUrl parent = folder.parent();
        if (parent.path != folder.path) {
            makeFolders(parent);
            if (::mkdir(folder.path.c_str(), 0777) == 0) return;
            error = errno;
        }
    }
    struct stat status;
    if (error == EEXIST && ::stat(folder.path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
    fail(error, folder.path);
}

bool exists(int folder, const char* name) {
    struct stat status;
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// A new file under `name`, or nothing when the name is already taken: an existing file is never
// replaced, whatever it holds.
std::optional<int> createExclusive(const SampleFolder& folder, const char* name) {
    const int fd = ::openat(folder.fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno == EEXIST) return std::nullopt;
    fail(errno, folder.pathOf(name));
}

// Writes every byte to a file this run has just created. A file left half written would be kept by
// every later run (existing names are skipped), so on failure it is removed before the error goes up.
void writeAll(const SampleFolder& folder, const char* name, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            const int error = errno;
            ::unlinkat(folder.fd, name, 0);
            fail(error, folder.pathOf(name));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void writeMarker(const SampleFolder& folder, const char* name) {
    const int fd = ::openat(folder.fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) fail(errno, folder.pathOf(name));
    ::close(fd);
}

// The scanner orders files by birth time, which nothing can set, and breaks ties by name. File
// systems stamp times from a clock that advances in ticks of a few milliseconds, so before each
// new file this waits until the clock has moved past the birth of the previous one.
class BirthOrder {
public:
    void created(int fd) {
        struct statx status;
        if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &status) == 0 && (status.stx_mask & STATX_BTIME))
            last_ = timespec{status.stx_btime.tv_sec, status.stx_btime.tv_nsec};
    }

    void waitForLaterBirth() const {
        if (!last_) return;
        for (int attempt = 0; attempt < 100; ++attempt) {
            timespec now;
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            if (now.tv_sec > last_->tv_sec || (now.tv_sec == last_->tv_sec && now.tv_nsec > last_->tv_nsec))
                return;
            const timespec pause{0, 1'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }

private:
    std::optional<timespec> last_;
};

// The drawing uses a bottom-left origin; Qt's is top-left.
QRectF fromBottomLeft(qreal x, qreal y, qreal width, qreal height) {
    return QRectF(x, 480 - y - height, width, height);
}

// The PNG bytes of the picture, or nothing when it cannot be drawn or encoded.
std::optional<QByteArray> drawPicture() {
    QImage image(720, 480, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    {
        QPainter painter(&image);
        if (!painter.isActive()) return std::nullopt;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.fillRect(fromBottomLeft(0, 0, 720, 480), QColor::fromRgbF(0.87f, 0.90f, 0.76f));
        painter.setBrush(QColor::fromRgbF(0.19f, 0.44f, 0.36f));
        painter.drawEllipse(fromBottomLeft(100, 50, 380, 380));
        painter.setBrush(QColor::fromRgbF(0.86f, 0.62f, 0.41f));
        painter.drawEllipse(fromBottomLeft(480, 260, 110, 110));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

void makePicture(const SampleFolder& folder, BirthOrder& births) {
    const std::optional<QByteArray> png = drawPicture();
    if (png) {
        if (const auto fd = createExclusive(folder, pictureName)) {
            const UniqueFd file(*fd);
            writeAll(folder, pictureName, file.get(), std::string_view(png->constData(), png->size()));
            births.created(file.get());
        }
    }
    writeMarker(folder, mediaMarker);
}

void makeTexts(const SampleFolder& folder, BirthOrder& births) {
    // Made oldest first, so that birth times, which the list shows newest first, keep the table's
    // order. An interrupted run leaves the oldest files; the next run adds the newer ones after them.
    for (auto text = std::rbegin(sampleTexts); text != std::rend(sampleTexts); ++text) {
        births.waitForLaterBirth();
        const auto fd = createExclusive(folder, text->name);
        if (!fd) continue;
        const UniqueFd file(*fd);
        writeAll(folder, text->name, file.get(), text->content);
        births.created(file.get());

        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        const timespec times[2] = {{0, UTIME_OMIT}, {now.tv_sec - text->hoursBefore * 3600, now.tv_nsec}};
        if (::futimens(file.get(), times) != 0) fail(errno, folder.pathOf(text->name));

        if (text->host) {
            const std::string list = encodeWhereFroms({std::string("https://") + text->host + "/files"});
            if (list.empty()) fail(EINVAL, folder.pathOf(text->name));
            // A sample file without its source is still a good sample: the result is not looked at.
            (void)::fsetxattr(file.get(), whereFromsAttribute, list.data(), list.size(), 0);
        }
    }
    writeMarker(folder, textMarker);
}

}  // namespace

void buildSample(const FileUrl& folder) {
    makeFolders(folder);
    const int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(errno, folder.path);
    const UniqueFd dir(fd);
    const SampleFolder sample{dir.get(), folder};
    BirthOrder births;
    if (!exists(dir.get(), mediaMarker)) makePicture(sample, births);
    if (!exists(dir.get(), textMarker)) makeTexts(sample, births);
}

}  // namespace tarnwick
