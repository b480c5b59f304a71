// A real workspace over temporary folders, the main window around it, and a prompter that tests answer.
#pragma once

#include "records/file_url.h"
#include "support/temp_dir.h"
#include "ui/commerce.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "workspace/workspace.h"

#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace tarnwick::test {

// Keeps every prompt until the test answers it.
class AnsweringPrompter : public Prompter {
public:
    struct Asked {
        QWidget* parent;
        Prompt prompt;
        std::function<void(int)> done;
    };
    void ask(QWidget* parent, const Prompt& prompt, std::function<void(int)> done) override {
        asked.push_back({parent, prompt, std::move(done)});
    }
    // Presses the button with this title on the oldest open prompt.
    void press(const QString& button) {
        ASSERT_FALSE(asked.empty());
        Asked open = std::move(asked.front());
        asked.pop_front();
        const auto index = open.prompt.buttons.indexOf(button);
        ASSERT_GE(index, 0) << button.toStdString();
        open.done(int(index));
    }
    std::deque<Asked> asked;
};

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

    // Waits until no scan or action runs; false after the time limit.
    bool waitIdle() {
        return QTest::qWaitFor([this] { return !w.scanning() && !w.acting(); }, 20000);
    }

    // Connects the test's inbox folder and waits for its first scan.
    void connectInbox() {
        w.connect(FileUrl::fromPath(inbox.path()), false);
        ASSERT_TRUE(waitIdle());
        ASSERT_FALSE(w.sample());
    }

    TempDir home;
    ScopedHome scopedHome{home.path()};
    TempDir inbox;
    Workspace w;
    AnsweringPrompter prompter;
    // A build without an update channel, whatever this one was configured with.
    Commerce commerce{std::nullopt, &prompter};
    std::unique_ptr<MainWindow> window;
};

}  // namespace tarnwick::test
