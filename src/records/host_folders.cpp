// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/host_folders.h"

#include <unistd.h>

#include <cstdlib>

namespace tarnwick {

namespace {

// Gives empty when the variable is unset, empty or relative. Trailing slashes are trimmed but a
// lone "/" is kept, so "/home/u//" becomes "/home/u".
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    std::string path = value;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Tries the host variable first, then the process's own variable but only outside Flatpak, then
// HOME. A HOME of "/" gives "/.config", not "//.config".
std::string hostFolder(const char* hostVariable, const char* variable, const char* underHome) {
    if (std::string host = absoluteVariable(hostVariable); !host.empty()) return host;
    if (!insideFlatpak())
        if (std::string own = absoluteVariable(variable); !own.empty()) return own;
    std::string home = absoluteVariable("HOME");
    if (home.empty()) return {};
    if (home != "/") home += '/';
    return home + underHome;
}

}  // namespace

// Either sign is enough: a non-empty FLATPAK_ID, or an existing /.flatpak-info.
bool insideFlatpak() {
    const char* id = std::getenv("FLATPAK_ID");
    return (id && *id) || ::access("/.flatpak-info", F_OK) == 0;
}

std::string hostDataHome() {
    return hostFolder("HOST_XDG_DATA_HOME", "XDG_DATA_HOME", ".local/share");
}

std::string hostConfigHome() {
    return hostFolder("HOST_XDG_CONFIG_HOME", "XDG_CONFIG_HOME", ".config");
}

}  // namespace tarnwick
