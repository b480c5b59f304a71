// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/eligibility.h"

#include <QList>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <system_error>
#include <unordered_map>

namespace tarnwick {

namespace {

// The extension as every comparison sees it. Names are raw bytes; ASCII is lowered in place and only
// a non-ASCII extension goes through Unicode case mapping (bytes that are not UTF-8 cannot match any
// list member or registered extension, so their replacement does no harm).
std::string lowerExtension(const FileUrl& url) {
    // FileUrl::pathExtension's rule, read in place: what follows the last dot of the file name,
    // nothing for a name without one or whose only dot starts it.
    std::string_view name = url.path;
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    std::string ext(dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1));
    bool ascii = true;
    for (char& c : ext) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            ascii = false;
        else if (byte >= 'A' && byte <= 'Z')
            c = static_cast<char>(byte - 'A' + 'a');
    }
    if (!ascii)
        ext = QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size())).toLower().toStdString();
    return ext;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view ext) {
    return std::find(list.begin(), list.end(), ext) != list.end();
}

bool hasTopLevel(const QMimeType& type, QLatin1StringView topLevel) {
    const QString name = type.name();
    return name.size() > topLevel.size() && name.startsWith(topLevel) && name[topLevel.size()] == u'/';
}

bool isLinuxInstaller(const QMimeType& type) {
    // inherits() also answers for the types' aliases (application/x-deb and the like).
    return std::any_of(linuxInstallerTypes.begin(), linuxInstallerTypes.end(), [&](std::string_view name) {
        return type.inherits(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    });
}

// The registry's answer for an extension that is in neither fixed list.
Kind registryKind(const std::string& ext) {
    if (ext.empty()) return Kind::other;
    const QMimeDatabase database;
    // A bare name with the extension asks the glob table about the extension alone; when several
    // types claim it (".ts"), the first match decides.
    const QList<QMimeType> types =
        database.mimeTypesForFileName(QStringLiteral("x.") + QString::fromStdString(ext));
    const bool known = !types.isEmpty() && types.first().isValid();
    // Before the text rule: Flatpak references and repositories are declared as kinds of plain text.
    if ((known && isLinuxInstaller(types.first())) || contains(linuxInstallerExtensions, ext) ||
        contains(diskImageExtensions, ext))
        return Kind::installers;
    // Documents whatever the MIME database on this machine says, or whether it knows them at all.
    if (contains(openDocumentExtensions, ext)) return Kind::documents;
    if (!known) return Kind::other;
    // The top-level media type answers the four questions; text also covers the many types that
    // are declared as kinds of plain text (markup, source code, scripts, data formats).
    const QMimeType& type = types.first();
    if (hasTopLevel(type, QLatin1StringView("image"))) return Kind::images;
    if (hasTopLevel(type, QLatin1StringView("video"))) return Kind::media;
    if (hasTopLevel(type, QLatin1StringView("audio"))) return Kind::media;
    if (hasTopLevel(type, QLatin1StringView("text")) || type.inherits(QStringLiteral("text/plain")))
        return Kind::documents;
    if (contains(documentExtensions, ext)) return Kind::documents;
    return Kind::other;
}

// The MIME database serialises every lookup on one global mutex, and scan lanes classify thousands
// of files with a handful of extensions, so answers are kept per lower-cased extension. The memo is
// bounded so that a folder of made-up extensions cannot grow it without end.
class KindMemo {
public:
    Kind kindFor(const std::string& ext) {
        {
            std::shared_lock lock(mutex_);
            if (auto it = kinds_.find(ext); it != kinds_.end()) return it->second;
        }
        const Kind kind = registryKind(ext);
        std::unique_lock lock(mutex_);
        if (kinds_.size() < capacity) kinds_.emplace(ext, kind);
        return kind;
    }

private:
    static constexpr std::size_t capacity = 4096;
    std::shared_mutex mutex_;
    std::unordered_map<std::string, Kind> kinds_;
};

KindMemo& kindMemo() {
    static KindMemo memo;
    return memo;
}

}  // namespace

std::vector<FileUrl> listFolder(const FileUrl& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.path.c_str()), &::closedir);
    if (!dir) throw std::system_error(errno, std::system_category());
    std::vector<FileUrl> children;
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(dir.get());
        if (!item) {
            if (errno != 0) throw std::system_error(errno, std::system_category());
            break;
        }
        // Also drops "." and "..". The entry's type is deliberately not consulted: every visible
        // child is listed and counted, and eligibility is decided when the item is read.
        if (item->d_name[0] == '.') continue;
        children.push_back(folder.appending(item->d_name));
    }
    return children;
}

bool isPartialDownload(const FileUrl& url) {
    return contains(partialExtensions, lowerExtension(url));
}

Kind classifyKind(const FileUrl& url) {
    const std::string ext = lowerExtension(url);
    if (contains(installerExtensions, ext)) return Kind::installers;
    if (contains(archiveExtensions, ext)) return Kind::archives;
    return kindMemo().kindFor(ext);
}

}  // namespace tarnwick
