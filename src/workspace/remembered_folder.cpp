// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/remembered_folder.h"

#include "records/tarnwick_error.h"
#include "workspace/app_paths.h"
#include "workspace/system_folders.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <dirent.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace tarnwick {

namespace {

// Organization and application name are both appName, so every call opens the same per-user
// settings store.
QSettings userSettings() {
    return QSettings(QLatin1String(appName), QLatin1String(appName));
}

}  // namespace

// The path is stored as raw bytes rather than text, so a name that is not valid UTF-8 comes back
// unchanged. An absent key gives nullopt.
std::optional<std::string> rememberedFolder() {
    const QVariant value = userSettings().value(QLatin1String(Workspace::accessKey));
    if (!value.isValid()) return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

namespace {

// Writes the settings file now and says why when it could not be written.
void syncOrThrow(QSettings& settings) {
    settings.sync();
    // sync() reports failure only through status(): AccessError becomes EACCES and FormatError
    // becomes EIO, so callers catch one exception type.
    if (settings.status() == QSettings::AccessError) throw std::system_error(EACCES, std::generic_category());
    if (settings.status() == QSettings::FormatError) throw std::system_error(EIO, std::generic_category());
}

}  // namespace

void rememberFolder(const FileUrl& folder) {
    QSettings settings = userSettings();
    settings.setValue(QLatin1String(Workspace::accessKey),
                      QByteArray(folder.path.data(), static_cast<qsizetype>(folder.path.size())));
    syncOrThrow(settings);
}

void forgetRememberedFolder() {
    QSettings settings = userSettings();
    // Read before the removal so the catch below can restore it.
    const QVariant stored = settings.value(QLatin1String(Workspace::accessKey));
    settings.remove(QLatin1String(Workspace::accessKey));
    try {
        syncOrThrow(settings);
    } catch (...) {
        // The process shares one copy of the settings: put the path back there too, or a later write of
        // another key would carry the removal to disk after all.
        if (stored.isValid()) settings.setValue(QLatin1String(Workspace::accessKey), stored);
        throw;
    }
}

std::string localPathBytes(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    std::string bytes(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    // Without a replacement character the encoded bytes are already the path's own. Relative or
    // empty paths are also returned as encoded, because the step-by-step walk starts at the root.
    if (!path.contains(QChar::ReplacementCharacter) || path.isEmpty() || path.front() != QLatin1Char('/'))
        return bytes;
    std::string resolved;
    for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray stepBytes = QFile::encodeName(step);
        std::string chosen(stepBytes.constData(), static_cast<std::size_t>(stepBytes.size()));
        if (step.contains(QChar::ReplacementCharacter)) {
            const auto close = [](DIR* d) { ::closedir(d); };
            std::unique_ptr<DIR, decltype(close)> listing(::opendir(resolved.empty() ? "/" : resolved.c_str()),
                                                          close);
            int matches = 0;
            std::string match;
            // A folder that cannot be opened gives a null listing, so the loop never runs and the
            // step stays encoded.
            while (const dirent* item = listing ? ::readdir(listing.get()) : nullptr) {
                if (QFile::decodeName(item->d_name) == step) {
                    ++matches;
                    match = item->d_name;
                }
            }
            // With zero or several matches, the intended name cannot be told apart, so the encoded
            // step is kept.
            if (matches == 1) chosen = match;
        }
        resolved += '/' + chosen;
    }
    return resolved.empty() ? bytes : resolved;
}

bool remembersReadsHistories() {
    // A missing key reads as true.
    return userSettings().value(QLatin1String(Workspace::historiesKey), true).toBool();
}

void rememberReadsHistories(bool reads) {
    QSettings settings = userSettings();
    settings.setValue(QLatin1String(Workspace::historiesKey), reads);
    settings.sync();
}

FileUrl resolvedFolder(const FileUrl& folder) {
    const auto unavailable = [] {
        return TarnwickError(
            QCoreApplication::translate("Workspace", "Folder access is unavailable. Choose the folder again.")
                .toStdString());
    };
    // Only absolute paths are accepted. A missing, non-folder or unreadable path fails the open
    // and gets the same message.
    if (folder.path.empty() || folder.path.front() != '/') throw unavailable();
    const int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw unavailable();
    // The descriptor is opened only for this check and is closed before either throw.
    const bool system = onPseudoFileSystem(fd);
    ::close(fd);
    if (system)
        throw TarnwickError(
            QCoreApplication::translate("Workspace",
                                        "This folder shows the running system, not files you keep. "
                                        "Choose Downloads or another folder of your own.")
                .toStdString());
    // realpath with a null buffer allocates the result, which free releases. It can still fail if
    // the folder vanishes after the open.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.path.c_str(), nullptr), &std::free);
    if (!real) throw unavailable();
    return FileUrl::fromPath(real.get());
}

}  // namespace tarnwick
