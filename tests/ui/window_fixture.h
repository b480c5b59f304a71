// SPDX-License-Identifier: GPL-3.0-or-later
// A real workspace in a private home, the main window around it, and a prompter that tests answer.
#pragma once

#include "records/file_url.h"
#include "support/answering_prompter.h"
#include "support/private_home.h"
#include "support/selection.h"
#include "ui/update/commerce.h"
#include "ui/window/main_window.h"
#include "workspace/workspace.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(w, commerce, prompter);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(w.folder().has_value());
    }

    // A workspace released in the middle of a job leaves the job's frame behind; let every job end.
    void TearDown() override { EXPECT_TRUE(waitIdle()); }

    bool waitIdle() { return test::waitIdle(w); }

    // Connects the test's inbox folder and waits for its first scan.
    void connectInbox() {
        w.connect(FileUrl::fromPath(inbox.path()), false);
        ASSERT_TRUE(waitIdle());
        ASSERT_FALSE(w.sample());
    }

    PrivateHome home;
    const FolderPath& inbox = home.downloads();
    Workspace w;
    AnsweringPrompter prompter;
    // A build without an update channel, whatever this one was configured with.
    Commerce commerce{std::nullopt, &prompter};
    std::unique_ptr<MainWindow> window;
};

}  // namespace tarnwick::test
