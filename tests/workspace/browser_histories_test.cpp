// The setting that lets scans read the browsers' download histories, from the settings to the rows.
#include "workspace_fixture.h"

#include "support/browser_histories.h"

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

}  // namespace
}  // namespace tarnwick
