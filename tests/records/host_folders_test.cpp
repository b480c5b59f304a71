// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's data and configuration folders, outside a sandbox and inside Flatpak, where the XDG
// variables name the app's private folders.
#include "records/host_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include <unistd.h>
#include <vector>

namespace tarnwick {
namespace {

// Sets (or, for nothing, unsets) variables for the life of the object.
class Environment {
public:
    // Each variable's earlier value is saved before it is changed, with nullopt when it was unset,
    // so the destructor can put it back exactly.
    explicit Environment(const std::vector<std::pair<const char*, std::optional<std::string>>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    // Restores every saved variable, unsetting those that had no value before. Names are kept as
    // const char*, so they must be literals or otherwise outlive the object.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    // Pairs of a variable name and its value before the constructor ran.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(HostFolders, TheDesktopsFoldersAlsoFromInsideASandbox) {
    // /.flatpak-info marks a real sandbox, which would override the cases below; they set
    // FLATPAK_ID themselves to act one out.
    if (::access("/.flatpak-info", F_OK) == 0) GTEST_SKIP() << "runs inside Flatpak";
    using Value = std::optional<std::string>;
    struct Case {
        const char* what;
        Value flatpakId, hostData, hostConfig, data, config;
        std::string expectedData, expectedConfig;
    };
    // Inside Flatpak, XDG_DATA_HOME and XDG_CONFIG_HOME point under this folder. The Flatpak cases
    // expect those values never to be returned.
    const std::string sandbox = "/home/me/.var/app/org.example.Tarnwick";
    // Outside a sandbox an absolute XDG value is used, with its trailing slash dropped. A relative
    // value falls back to HOME plus .local/share or .config. In Flatpak the HOST_XDG_ values, or
    // the same defaults, win over XDG_. HOST_ values also count outside a sandbox.
    const Case cases[] = {
        {"plain desktop", {}, {}, {}, "/home/me/data/", "/home/me/conf", "/home/me/data", "/home/me/conf"},
        {"plain desktop, defaults", {}, {}, {}, {}, {}, "/home/me/.local/share", "/home/me/.config"},
        {"relative values are ignored", {}, {}, {}, "data", "conf", "/home/me/.local/share", "/home/me/.config"},
        {"Flatpak with the host's values", "org.example.Tarnwick", "/home/me/data", "/home/me/conf",
         sandbox + "/data", sandbox + "/config", "/home/me/data", "/home/me/conf"},
        {"Flatpak, the host on its defaults", "org.example.Tarnwick", {}, {}, sandbox + "/data",
         sandbox + "/config", "/home/me/.local/share", "/home/me/.config"},
        {"host values outside a sandbox", {}, "/srv/me/share", {}, {}, {}, "/srv/me/share", "/home/me/.config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Environment environment({{"HOME", "/home/me"},
                                 {"FLATPAK_ID", c.flatpakId},
                                 {"HOST_XDG_DATA_HOME", c.hostData},
                                 {"HOST_XDG_CONFIG_HOME", c.hostConfig},
                                 {"XDG_DATA_HOME", c.data},
                                 {"XDG_CONFIG_HOME", c.config}});
        // With /.flatpak-info absent, insideFlatpak follows FLATPAK_ID's presence alone.
        EXPECT_EQ(insideFlatpak(), c.flatpakId.has_value());
        EXPECT_EQ(hostDataHome(), c.expectedData);
        EXPECT_EQ(hostConfigHome(), c.expectedConfig);
    }
    // With no HOME and neither data variable set, there is no absolute base.
    Environment noHome({{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"HOST_XDG_DATA_HOME", std::nullopt}});
    // The result is then empty rather than a relative path.
    EXPECT_EQ(hostDataHome(), "");
}

}  // namespace
}  // namespace tarnwick
