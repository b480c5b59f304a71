#include "scanner/history_locations.h"

#include "records/host_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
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

std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text;
    // profiles.ini is a few hundred bytes; a huge file is not one.
    constexpr std::size_t limit = 1 << 20;
    text.resize(limit);
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(in.gcount()));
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

std::vector<std::string> chromiumProfilesIn(const std::string& userData) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(userData.c_str()), &::closedir);
    if (!dir) return names;
    while (const dirent* item = ::readdir(dir.get()))
        if (isChromiumProfileName(item->d_name)) names.emplace_back(item->d_name);
    std::sort(names.begin(), names.end());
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
    }
    std::vector<std::string> profiles;
    for (const Section& section : sections) {
        if (!section.isProfile || section.path.empty()) continue;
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
        const std::string ini = readSmallFile(root + "/profiles.ini");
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
