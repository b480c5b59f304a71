// SPDX-License-Identifier: GPL-3.0-or-later
// Real browsers, where they are installed: each downloads a file from a local web server into the
// connected folder, and while the browser still runs, a scan finds the file's address in its history.
// Skipped where the browser (or python3, which serves the page) is missing.
#include "scanner/scan_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tarnwick {
namespace {

using test::TempDir;
using test::writeFile;

std::optional<std::string> onPath(const std::vector<std::string>& names) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        for (const std::string& name : names)
            if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
                return folder + "/" + name;
    }
    return std::nullopt;
}

// A child process with its own environment; ended (and waited for) when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> args, envs;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        for (const auto& e : environment) envs.push_back(const_cast<char*>(e.c_str()));
        args.push_back(nullptr);
        envs.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);  // its own group, so that its helpers end with it
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), envs.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        for (int i = 0; i < 50 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Serves /page, which follows a link that redirects to /files/tool.deb?token=... (an attachment).
constexpr const char* serverScript = R"py(
import http.server, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def do_GET(self):
        if self.path.startswith('/page'):
            body = b'<a id=a href="/get/tool">get</a><script>setTimeout(()=>document.getElementById("a").click(),300)</script>'
            self.send_response(200); self.send_header('Content-Type', 'text/html')
        elif self.path.startswith('/get/'):
            self.send_response(302); self.send_header('Location', '/files/tool.deb?token=abc'); self.end_headers(); return
        elif self.path.startswith('/files/'):
            body = b'!<arch>\n'
            self.send_response(200); self.send_header('Content-Type', 'application/vnd.debian.binary-package')
            self.send_header('Content-Disposition', 'attachment; filename="tool.deb"')
        else:
            self.send_response(404); self.end_headers(); return
        self.send_header('Content-Length', str(len(body))); self.end_headers(); self.wfile.write(body)
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
open(sys.argv[1], 'w').write(str(server.server_address[1]))
server.serve_forever()
)py";

class RealBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        python_ = onPath({"python3"});
        if (!python_) GTEST_SKIP() << "python3 is not installed";
        std::filesystem::create_directories(downloads);
        writeFile(root / "server.py", serverScript);
        server_.emplace(std::vector<std::string>{*python_, root / "server.py", root / "port"},
                        std::vector<std::string>{});
        // The server writes its port once it listens; a busy machine may take a while to start Python.
        for (int i = 0; i < 600 && port_.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (test::exists(root / "port")) port_ = test::readFile(root / "port");
        }
        ASSERT_FALSE(port_.empty()) << "the page server did not start";
    }

    std::vector<std::string> homeEnvironment() const {
        return {"HOME=" + root.path(), "XDG_CONFIG_HOME=" + (root / ".config"),
                "XDG_CACHE_HOME=" + (root / ".cache"), "XDG_DATA_HOME=" + (root / ".local/share"),
                "XDG_DOWNLOAD_DIR=" + downloads};
    }
    std::string page() const { return "http://127.0.0.1:" + port_ + "/page"; }

    // Scans (with this home's histories) until the file shows up with a source, for a minute at most.
    std::vector<std::string> sourcesOnceDownloaded() {
        const test::ScopedHome home(root.path());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (test::exists(downloads + "/tool.deb")) {
                const ScanResult result = scanFolder(FileUrl::fromPath(downloads), {}, nullptr);
                for (const Entry& entry : result.entries)
                    if (entry.url.fileName() == "tool.deb" && !entry.origins.empty()) return entry.origins.toVector();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return {};
    }

    TempDir root;
    const std::string downloads = root / "Downloads";
    std::optional<std::string> python_;
    std::optional<Child> server_;
    std::string port_;
};

const std::vector<std::string> expected{"http://127.0.0.1:PORT/files/tool.deb",
                                        "http://127.0.0.1:PORT/get/tool", "http://127.0.0.1:PORT/page"};

std::vector<std::string> withPort(std::vector<std::string> addresses, const std::string& port) {
    for (std::string& address : addresses) address.replace(address.find("PORT"), 4, port);
    return addresses;
}

TEST_F(RealBrowser, ChromiumWhileItRuns) {
    const auto chromium = onPath({"chromium", "chromium-browser", "google-chrome"});
    if (!chromium) GTEST_SKIP() << "no Chromium-family browser installed";
    std::vector<std::string> argv{*chromium,
                                  "--headless=new",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--user-data-dir=" + (root / ".config/chromium"),
                                  page()};
    if (::geteuid() == 0) argv.insert(argv.begin() + 1, "--no-sandbox");
    const Child browser(argv, homeEnvironment());
    ASSERT_TRUE(browser.started());
    const std::vector<std::string> sources = sourcesOnceDownloaded();
    // The address the download came from, then the link followed, then the page.
    EXPECT_EQ(sources, withPort(expected, port_));
}

TEST_F(RealBrowser, FirefoxWhileItRuns) {
    const auto firefox = onPath({"firefox", "firefox-esr"});
    if (!firefox) GTEST_SKIP() << "Firefox is not installed";
    const std::string profiles = root / ".mozilla/firefox";
    std::filesystem::create_directories(profiles + "/test.default");
    writeFile(
        profiles + "/profiles.ini",
        "[Profile0]\nName=default\nIsRelative=1\nPath=test.default\nDefault=1\n\n[General]\nVersion=2\n");
    writeFile(profiles + "/test.default/user.js",
              "user_pref(\"browser.download.useDownloadDir\", true);\n"
              "user_pref(\"browser.download.folderList\", 2);\n"
              "user_pref(\"browser.download.dir\", \"" +
                  downloads +
                  "\");\n"
                  "user_pref(\"browser.download.always_ask_before_handling_new_types\", false);\n"
                  "user_pref(\"browser.helperApps.neverAsk.saveToDisk\", "
                  "\"application/vnd.debian.binary-package\");\n"
                  "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                  "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n");
    const Child browser(
        {*firefox, "--headless", "--no-remote", "--profile", profiles + "/test.default", page()},
        homeEnvironment());
    ASSERT_TRUE(browser.started());
    const std::vector<std::string> sources = sourcesOnceDownloaded();
    // Firefox remembers the address it was asked for (the link) and the page; not the redirect.
    EXPECT_EQ(sources,
              withPort({"http://127.0.0.1:PORT/files/tool.deb", "http://127.0.0.1:PORT/page"}, port_));
}

}  // namespace
}  // namespace tarnwick
