// SPDX-License-Identifier: GPL-3.0-or-later
// The setting that lets scans read the browsers' download histories, from the settings to the rows.
#include "workspace_fixture.h"

#include "library/library.h"
#include "scanner/read_origins.h"
#include "support/browser_histories.h"

#include <QTest>

#include <chrono>
#include <filesystem>

namespace tarnwick {
namespace {

using test::WorkspaceTest;
using test::writeFile;

TEST_F(WorkspaceTest, HistorySourcesFollowTheRememberedChoice) {
    const std::string profile = root_ / ".config/chromium/Default";
    std::filesystem::create_directories(profile);
    writeFile(inbox + "/tool.deb", "tool");
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    test::ChromiumHistory history(profile + "/History");
    history.addDownload(inbox + "/tool.deb", test::unixMicros(now - 5), {"https://example.org/tool.deb"});

    // Turned off in an earlier session: the first scan reads no history.
    QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"))
        .setValue(QLatin1String(Workspace::historiesKey), false);
    startInInbox();
    EXPECT_FALSE(w->readsHistories());
    EXPECT_TRUE(row("tool.deb").origins.empty());

    // Turning it on is remembered and scans again.
    w->setReadsHistories(true);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(row("tool.deb").origins, std::vector<std::string>{"https://example.org/tool.deb"});
    EXPECT_TRUE(QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"))
                    .value(QLatin1String(Workspace::historiesKey))
                    .toBool());
}

// Turning the reading off forgets what it taught, on screen and in the library, and later scans do not
// bring it back from the previous entries; a source the file records itself stays.
TEST_F(WorkspaceTest, TurningHistoriesOffForgetsTheSourcesTheyGave) {
    const std::string profile = root_ / ".config/chromium/Default";
    std::filesystem::create_directories(profile);
    writeFile(inbox + "/tool.deb", "tool");
    writeFile(inbox + "/own.pdf", "own");
    test::setXattr(inbox + "/own.pdf", originAttribute, "https://own.example/own.pdf");
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    {
        test::ChromiumHistory history(profile + "/History");
        history.addDownload(inbox + "/tool.deb", test::unixMicros(now - 5), {"https://example.org/tool.deb"});
    }
    startInInbox();
    ASSERT_EQ(row("tool.deb").origins, std::vector<std::string>{"https://example.org/tool.deb"});

    const auto cached = [&](const std::string& name) {
        Library library(FileUrl::fromPath(libraryFile().toStdString()));
        for (const Entry& entry : library.entries(*w->folder()))
            if (entry.url.fileName() == name) return entry.origins.toVector();
        ADD_FAILURE() << name << " is not cached";
        return std::vector<std::string>{};
    };
    w->setReadsHistories(false);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(row("tool.deb").origins.empty());
    EXPECT_TRUE(cached("tool.deb").empty());
    EXPECT_EQ(row("own.pdf").origins, std::vector<std::string>{"https://own.example/own.pdf"});
    w->refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(row("tool.deb").origins.empty());
}

// A download a running browser finishes while the app is open shows its source without a rescan.
TEST_F(WorkspaceTest, ADownloadFinishedWhileOpenIsLookedUpWhenTheHistoryChanges) {
    const std::string profile = root_ / ".config/chromium/Default";
    std::filesystem::create_directories(profile);
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    test::ChromiumHistory history(profile + "/History");
    history.addDownload(inbox + "/old.deb", test::unixMicros(now - 60), {"https://example.org/old.deb"});
    writeFile(inbox + "/old.deb", "old");
    writeFile(inbox + "/late.zip", "late");
    startInInbox();
    ASSERT_TRUE(row("late.zip").origins.empty());
    const int scans = scansStarted();

    history.addDownload(inbox + "/late.zip", test::unixMicros(now - 1), {"https://cdn.example/late.zip"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !row("late.zip").origins.empty(); }, 20'000));
    EXPECT_EQ(row("late.zip").origins, std::vector<std::string>{"https://cdn.example/late.zip"});
    EXPECT_EQ(row("old.deb").origins, std::vector<std::string>{"https://example.org/old.deb"});
    EXPECT_EQ(scansStarted(), scans);
    ASSERT_TRUE(waitIdle());
    w->waitForJobThreads();
    QCoreApplication::processEvents();
    Library library(FileUrl::fromPath(libraryFile().toStdString()));
    for (const Entry& entry : library.entries(*w->folder())) {
        if (entry.url.fileName() == "late.zip") {
            EXPECT_EQ(entry.origins, std::vector<std::string>{"https://cdn.example/late.zip"});
        }
    }
}

}  // namespace
}  // namespace tarnwick
