#include "workspace/remembered_folder.h"

#include "records/tarnwick_error.h"
#include "workspace/app_paths.h"
#include "workspace/workspace.h"

#include <QSettings>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace tarnwick {

namespace {

QSettings userSettings() {
    return QSettings(QLatin1String(appName), QLatin1String(appName));
}

}  // namespace

std::optional<std::string> rememberedFolder() {
    const QVariant value = userSettings().value(QLatin1String(Workspace::accessKey));
    if (!value.isValid()) return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void rememberFolder(const FileUrl& folder) {
    QSettings settings = userSettings();
    settings.setValue(QLatin1String(Workspace::accessKey),
                      QByteArray(folder.path.data(), static_cast<qsizetype>(folder.path.size())));
    settings.sync();
    if (settings.status() == QSettings::AccessError) throw std::system_error(EACCES, std::generic_category());
    if (settings.status() == QSettings::FormatError) throw std::system_error(EIO, std::generic_category());
}

void forgetRememberedFolder() {
    QSettings settings = userSettings();
    settings.remove(QLatin1String(Workspace::accessKey));
    settings.sync();
}

bool remembersReadsHistories() {
    return userSettings().value(QLatin1String(Workspace::historiesKey), true).toBool();
}

void rememberReadsHistories(bool reads) {
    QSettings settings = userSettings();
    settings.setValue(QLatin1String(Workspace::historiesKey), reads);
    settings.sync();
}

FileUrl resolvedFolder(const FileUrl& folder) {
    const auto unavailable = [] {
        return TarnwickError("Folder access is unavailable. Choose the folder again.");
    };
    if (folder.path.empty() || folder.path.front() != '/') throw unavailable();
    const int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw unavailable();
    ::close(fd);
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.path.c_str(), nullptr), &std::free);
    if (!real) throw unavailable();
    return FileUrl::fromPath(real.get());
}

}  // namespace tarnwick
