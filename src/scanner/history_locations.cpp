// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/history_locations.h"

#include "records/host_folders.h"
#include "scanner/unique_fd.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string_view>

namespace tarnwick {

namespace {

// Where the Firefox family keeps profiles.ini, relative to the home folder ("" + the XDG folder
// is added separately): the classic place, the Snap and the Flatpak packages.
constexpr std::array<std::string_view, 4> firefoxHomeFolders{
    ".mozilla/firefox",
    "snap/firefox/common/.mozilla/firefox",
    ".var/app/org.mozilla.firefox/.mozilla/firefox",
    ".var/app/org.mozilla.firefox/config/mozilla/firefox",
};

// Chromium-family user-data folders inside the XDG configuration folder.
constexpr std::array<std::string_view, 10> chromiumConfigFolders{
    "chromium",
    "google-chrome",
    "google-chrome-beta",
    "google-chrome-unstable",
    "BraveSoftware/Brave-Browser",
    "microsoft-edge",
    "microsoft-edge-beta",
    "microsoft-edge-dev",
    "vivaldi",
    "vivaldi-snapshot",
};

// The same browsers packaged as Snaps and Flatpaks, relative to the home folder.
constexpr std::array<std::string_view, 6> chromiumHomeFolders{
    "snap/chromium/common/chromium",
    ".var/app/org.chromium.Chromium/config/chromium",
    ".var/app/com.google.Chrome/config/google-chrome",
    ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser",
    ".var/app/com.microsoft.Edge/config/microsoft-edge",
    ".var/app/com.vivaldi.Vivaldi/config/vivaldi",
};

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// A browser keeps a few profiles; a folder with thousands of them is no browser's, and each one read
// costs a scan a database to open.
constexpr std::size_t maxProfilesPerBrowser = 32;

// The start of a regular file, at most `limit` bytes; nothing for anything else. Opened without
// blocking, so that a FIFO or a device in the file's place cannot hold the scan up.
std::string readSmallFile(const std::string& path, std::size_t limit) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::string text(std::min<std::size_t>(limit, static_cast<std::size_t>(st.st_size)), '\0');
    std::size_t have = 0;
    while (have < text.size()) {
        const ssize_t got = ::read(fd.get(), text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    return text;
}

// "Profile 3", "Default": the folders Chromium makes for its profiles (not "Guest Profile",
// "System Profile" and the like, which keep no downloads worth reading).
bool isChromiumProfileName(std::string_view name) {
    if (name == "Default") return true;
    constexpr std::string_view prefix = "Profile ";
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The profiles a Chromium-family browser lists in its "Local State" (the keys of
// profile.info_cache), and "Default", which it always has; at most maxProfilesPerBrowser of them.
std::vector<std::string> chromiumProfilesIn(const std::string& userData) {
    std::vector<std::string> names{"Default"};
    // Local State holds every profile's settings: tens of kilobytes, rarely a megabyte.
    constexpr std::size_t limit = 8 << 20;
    const std::string text = readSmallFile(userData + "/Local State", limit);
    const QJsonObject cache =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size())))
            .object()
            .value(QLatin1String("profile"))
            .toObject()
            .value(QLatin1String("info_cache"))
            .toObject();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        const std::string name = it.key().toStdString();
        if (name != "Default" && isChromiumProfileName(name)) names.push_back(name);
    }
    std::sort(names.begin() + 1, names.end());
    if (names.size() > maxProfilesPerBrowser) names.resize(maxProfilesPerBrowser);
    return names;
}

// A file reached through two places (a Snap's folder linked to the classic one) is read once.
class Collector {
public:
    void add(BrowserFamily family, const std::string& path) {
        if (!isRegularFile(path)) return;
        char* real = ::realpath(path.c_str(), nullptr);
        const std::string key = real ? real : path;
        std::free(real);
        if (seen_.insert(key).second) files_.push_back(HistoryFile{family, path});
    }
    std::vector<HistoryFile> take() { return std::move(files_); }

private:
    std::set<std::string> seen_;
    std::vector<HistoryFile> files_;
};

}  // namespace

std::vector<std::string> firefoxProfilesIn(const std::string& iniText, const std::string& iniFolder) {
    struct Section {
        std::string path;
        bool relative = true;  // Firefox writes IsRelative=1 for the profiles it makes itself
        bool isProfile = false;
        bool isDefault = false;
    };
    std::vector<Section> sections;
    std::istringstream lines(iniText);
    for (std::string line; std::getline(lines, line);) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text.front() == '[') {
            Section section;
            section.isProfile = text.rfind("[Profile", 0) == 0;
            sections.push_back(section);
            continue;
        }
        if (sections.empty()) continue;
        const auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trimmed(std::string_view(text).substr(0, equals));
        const std::string value = trimmed(std::string_view(text).substr(equals + 1));
        if (key == "Path") sections.back().path = value;
        if (key == "IsRelative") sections.back().relative = value != "0";
        if (key == "Default") sections.back().isDefault = value == "1";
    }
    // The default profile first, so that it is among those read when there are too many.
    std::stable_partition(sections.begin(), sections.end(), [](const Section& s) { return s.isDefault; });
    std::vector<std::string> profiles;
    for (const Section& section : sections) {
        if (!section.isProfile || section.path.empty()) continue;
        if (profiles.size() == maxProfilesPerBrowser) break;
        const bool absolute = section.path.front() == '/';
        profiles.push_back(section.relative && !absolute ? iniFolder + "/" + section.path : section.path);
    }
    return profiles;
}

std::vector<HistoryFile> findDownloadHistories(const std::string& home, const std::string& configHome) {
    Collector found;
    std::vector<std::string> firefoxRoots;
    if (!configHome.empty()) firefoxRoots.push_back(configHome + "/mozilla/firefox");
    if (!home.empty())
        for (std::string_view folder : firefoxHomeFolders)
            firefoxRoots.push_back(home + "/" + std::string(folder));
    for (const std::string& root : firefoxRoots) {
        // profiles.ini is a few hundred bytes; a huge file is not one.
        const std::string ini = readSmallFile(root + "/profiles.ini", 1 << 20);
        for (const std::string& profile : firefoxProfilesIn(ini, root))
            found.add(BrowserFamily::firefox, profile + "/places.sqlite");
    }

    std::vector<std::string> chromiumRoots;
    if (!configHome.empty())
        for (std::string_view folder : chromiumConfigFolders)
            chromiumRoots.push_back(configHome + "/" + std::string(folder));
    if (!home.empty())
        for (std::string_view folder : chromiumHomeFolders)
            chromiumRoots.push_back(home + "/" + std::string(folder));
    for (const std::string& root : chromiumRoots)
        for (const std::string& profile : chromiumProfilesIn(root))
            found.add(BrowserFamily::chromium, root + "/" + profile + "/History");
    return found.take();
}

std::vector<HistoryFile> findDownloadHistories() {
    const char* home = std::getenv("HOME");
    // The browsers' own configuration folder, not a sandbox's private one.
    return findDownloadHistories(home ? home : "", hostConfigHome());
}

}  // namespace tarnwick
