// SPDX-License-Identifier: GPL-3.0-or-later
// A real workspace over a private home: its library, settings, sample and Trash live in a fresh
// temporary folder, and the folders it connects are made there too.
#pragma once

#include "records/entry.h"
#include "support/selection.h"
#include "support/entries.h"
#include "support/private_home.h"
#include "workspace/app_paths.h"
#include "workspace/workspace.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::test {

class WorkspaceTest : public ::testing::Test {
protected:
    WorkspaceTest() {
        w = std::make_unique<Workspace>();
        QObject::connect(w.get(), &Workspace::statusChanged, [this] { statuses.push_back(w->status()); });
        w->setFolderChooser([this](const FolderPanel& panel) -> std::optional<QString> {
            panels.push_back(panel);
            return answer;
        });
    }

    ~WorkspaceTest() override { release(); }

    // Releases the workspace and waits for its jobs: those suspended when it went resume once more,
    // find it gone and end.
    void release() {
        if (!w) return;
        const auto live = w->liveJobs();
        w.reset();
        EXPECT_TRUE(test::waitUntil([&] { return *live == 0; }));
    }
    // Waits until every job has ended, a replaced scan's included, and has handed back what it had.
    [[nodiscard]] bool waitForEveryJob() const {
        return test::waitUntil([this] { return *w->liveJobs() == 0; });
    }

    [[nodiscard]] bool waitIdle() const { return test::waitIdle(*w); }
    int scansStarted() const {
        return static_cast<int>(
            std::count(statuses.begin(), statuses.end(), QStringLiteral("Reading folder")));
    }

    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const Entry& e : w->rows()) names.push_back(e.url.fileName());
        return names;
    }
    // The file names of these rows, in the order given.
    std::vector<std::string> namesAt(const RowList& places) const {
        std::vector<std::string> names;
        for (int place : places) names.push_back(w->rows()[static_cast<std::size_t>(place)].url.fileName());
        return names;
    }
    bool hasRow(const std::string& name) const {
        const auto names = rowNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    const Entry& row(const std::string& name) const {
        for (const Entry& e : w->rows())
            if (e.url.fileName() == name) return e;
        throw std::runtime_error("no row " + name);
    }
    void select(std::initializer_list<std::string> names) {
        UrlSet urls;
        for (const auto& name : names) urls.insert(row(name).url);
        test::selectUrls(*w, urls);
    }
    // Connects `folder` as if the user had chosen it, and waits for its first scan.
    void connectFolder(const std::string& folder) {
        answer = QString::fromStdString(folder);
        w->chooseFolder();
        ASSERT_TRUE(waitIdle());
    }

    // Starts the workspace (on the sample) and then connects the inbox folder.
    void startInInbox() {
        w->start();
        ASSERT_TRUE(waitIdle());
        connectFolder(inbox);
    }
    // Runs SQL on the library file through a connection of the test's own.
    static void runSql(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(libraryFile().toUtf8().constData(), &db), SQLITE_OK);
        const int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ASSERT_EQ(result, SQLITE_OK) << sql;
    }

    PrivateHome root_;

public:
    const std::string inbox = root_.downloads().path();
    std::unique_ptr<Workspace> w;
    std::vector<QString> statuses;
    std::vector<FolderPanel> panels;
    std::optional<QString> answer;
};

}  // namespace tarnwick::test
