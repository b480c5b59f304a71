// SPDX-License-Identifier: GPL-3.0-or-later
// The scan cycle: follow-up requests, stale scans, the monitor, pausing, failures and the cache.
#include "workspace_fixture.h"

#include "library/library.h"
#include "scanner/content_digest.h"
#include "monitor/folder_monitor.h"
#include "workspace/app_paths.h"

#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace tarnwick {
namespace {

using test::WorkspaceTest;
using test::writeFile;

void fill(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i)
        writeFile(folder + "/file " + std::to_string(i) + ".txt", std::to_string(i));
}

TEST_F(WorkspaceTest, RefreshesDuringAScanCostExactlyOneMoreScan) {
    fill(inbox, 20);
    startInInbox();
    const int before = scansStarted();

    w->refresh();
    ASSERT_TRUE(w->scanning());
    w->refresh();
    w->refresh();
    w->refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(scansStarted(), before + 2);
    EXPECT_EQ(w->status(), QStringLiteral("Up to date"));

    // A request made by an observer of the scan's start is not lost either.
    bool asked = false;
    QObject::connect(w.get(), &Workspace::scanningChanged, [&] {
        if (w->scanning() && !asked) {
            asked = true;
            w->refresh();
        }
    });
    w->refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(scansStarted(), before + 4);
}

TEST_F(WorkspaceTest, ScanOfAFolderNoLongerShownNeverAppears) {
    const std::string big = root_ / "big";
    test::makeDir(big);
    fill(big, 400);
    writeFile(inbox + "/only.txt", "x");
    w->start();
    ASSERT_TRUE(waitIdle());

    answer = QString::fromStdString(big);
    w->chooseFolder();
    ASSERT_TRUE(w->scanning());
    statuses.clear();
    QObject::connect(w.get(), &Workspace::rowsChanged, [&] { EXPECT_LE(w->rows().size(), 1u); });
    connectFolder(inbox);
    // Let the first scan end and hand back whatever it still had.
    ASSERT_TRUE(waitForEveryJob());
    EXPECT_EQ(rowNames(), std::vector<std::string>{"only.txt"});
    for (const QString& status : statuses) EXPECT_NE(status, QStringLiteral("Reading 400 items"));
    EXPECT_EQ(w->folder()->path, inbox);
}

TEST_F(WorkspaceTest, MonitorScansAfterAChangeAndPausingHoldsChangesUntilResumed) {
    startInInbox();
    EXPECT_EQ(w->status(), QStringLiteral("Up to date"));

    writeFile(inbox + "/new.txt", "n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasRow("new.txt"); }, 10000));

    w->togglePause();
    EXPECT_TRUE(w->paused());
    const int scans = scansStarted();
    // A monitor of the test's own, made after the workspace's was released, tells when the change has
    // been seen: an unreleased monitor would have called by then too, its batch having begun no later.
    bool seen = false;
    const auto witness = FolderMonitor::create(inbox, [&] { seen = true; });
    ASSERT_TRUE(witness);
    writeFile(inbox + "/held.txt", "h");
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 10000));
    QCoreApplication::processEvents();  // where the workspace's call would be posted to
    EXPECT_FALSE(hasRow("held.txt"));
    EXPECT_EQ(scansStarted(), scans);

    w->togglePause();
    EXPECT_FALSE(w->paused());
    EXPECT_TRUE(w->scanning());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(hasRow("held.txt"));
    EXPECT_EQ(w->status(), QStringLiteral("Up to date"));
}

TEST_F(WorkspaceTest, DeletedFolderInterruptsTheScanAndKeepsTheList) {
    writeFile(inbox + "/kept.txt", "k");
    startInInbox();
    ASSERT_TRUE(hasRow("kept.txt"));

    std::filesystem::remove_all(inbox);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->status() == QStringLiteral("Scan interrupted"); }, 10000));
    EXPECT_FALSE(w->scanning());
    // The platform's text first, then the name of what is missing.
    EXPECT_EQ(w->problem(), QString::fromUtf8(std::strerror(ENOENT)) + QStringLiteral("\nDownloads"));
    EXPECT_TRUE(hasRow("kept.txt"));
}

TEST_F(WorkspaceTest, ReopenedFolderShowsItsCachedEntriesWhileTheScanRuns) {
    fill(inbox, 5);
    writeFile(inbox + "/twin.txt", "0");  // the same bytes as "file 0.txt"
    startInInbox();
    release();

    w = std::make_unique<Workspace>();
    bool shownWhileScanning = false;
    int listsShown = 0;
    QObject::connect(w.get(), &Workspace::rowsChanged, [&] {
        if (!w->rows().empty() && w->scanning()) shownWhileScanning = true;
        if (!w->rows().empty()) ++listsShown;
    });
    w->start();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(shownWhileScanning);
    EXPECT_EQ(w->rows().size(), 6u);
    // The scan found the folder as cached: the rows on screen stay as they are, groups included.
    EXPECT_EQ(listsShown, 1);
    EXPECT_EQ(w->duplicateSets().size(), 1u);
    EXPECT_EQ(w->status(), QStringLiteral("Up to date"));

    // A file added while the app was closed is found, and the rows are replaced.
    release();
    writeFile(inbox + "/new.txt", "new");
    w = std::make_unique<Workspace>();
    listsShown = 0;
    QObject::connect(w.get(), &Workspace::rowsChanged, [&] {
        if (!w->rows().empty()) ++listsShown;
    });
    w->start();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(listsShown, 2);
    EXPECT_TRUE(hasRow("new.txt"));
    EXPECT_EQ(w->duplicateSets().size(), 1u);
}

TEST_F(WorkspaceTest, CacheRowThatNoLongerDecodesIsReplacedByTheNextScan) {
    writeFile(inbox + "/a.txt", "a");
    startInInbox();

    runSql("UPDATE cache SET value = X'7B6E6F7420656E74726965737D'");

    w->refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w->problem());
    EXPECT_EQ(w->status(), QStringLiteral("Up to date"));
    Library library(FileUrl::fromPath(libraryFile().toStdString()));
    EXPECT_EQ(library.entries(*w->folder()), w->rows());
}

// The folder is read while the cache loads; when loading fails, the reading ends with the scan.
TEST_F(WorkspaceTest, ACacheThatCannotBeLoadedInterruptsTheScanThatWasReadingMeanwhile) {
    fill(inbox, 3);
    startInInbox();
    runSql("ALTER TABLE cache RENAME TO elsewhere");

    w->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->status() == QStringLiteral("Scan interrupted"); }, 10000));
    EXPECT_TRUE(w->problem());
    w->waitForJobThreads();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->status(), QStringLiteral("Scan interrupted"));
    EXPECT_FALSE(w->scanning());
    EXPECT_EQ(w->rows().size(), 3u);
}

TEST_F(WorkspaceTest, ScanThatFindsTheCachedEntriesLeavesTheCacheRowAsItWas) {
    fill(inbox, 3);
    startInInbox();
    // The same entries in another spelling: a rewrite would give the encoder's own form back.
    runSql("UPDATE cache SET value = CAST(' ' || CAST(value AS TEXT) AS BLOB)");
    const auto storedText = [this] {
        sqlite3* db = nullptr;
        sqlite3_open(libraryFile().toUtf8().constData(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM cache WHERE key=?", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, w->folder()->path.c_str(), -1, SQLITE_TRANSIENT);
        std::string text;
        if (sqlite3_step(statement) == SQLITE_ROW)
            text.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return text;
    };

    w->refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(storedText().substr(0, 2), " [");

    writeFile(inbox + "/new.txt", "new");
    w->refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(hasRow("new.txt"));
    EXPECT_EQ(storedText().substr(0, 1), "[");
    Library library(FileUrl::fromPath(libraryFile().toStdString()));
    EXPECT_EQ(library.entries(*w->folder()), w->rows());
}

// A journal row that no longer decodes is left out and named once; scans, Undo and forgetting go on.
TEST_F(WorkspaceTest, ADamagedMoveRecordIsSkippedAndNamedOnce) {
    writeFile(inbox + "/a.txt", "a");
    writeFile(inbox + "/b.txt", "b");
    startInInbox();
    select({"a.txt"});
    w->applyFiling(Filing::archive);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(w->history().size(), 1u);
    runSql("INSERT INTO moves(key, value) VALUES('DAMAGED-RECORD', X'7B6E6F7420612072656361726464')");

    // The journal is read again when it may have changed: after a move of the workspace's own.
    select({"b.txt"});
    w->applyFiling(Filing::file);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->status(), QStringLiteral("Up to date"));
    EXPECT_EQ(w->history().size(), 2u);
    ASSERT_TRUE(w->problem());
    EXPECT_TRUE(w->problem()->contains(QStringLiteral("DAMAGED-RECORD"))) << w->problem()->toStdString();

    // Named once: the next reading of the journal, after an undo, says nothing more of it.
    w->setProblem(std::nullopt);
    const auto archived = std::find_if(w->history().begin(), w->history().end(),
                                       [](const MoveRecord& r) { return r.item.url.fileName() == "a.txt"; });
    ASSERT_NE(archived, w->history().end());
    const RecordId id = archived->id;
    w->restoreMove(*archived);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w->problem());
    EXPECT_TRUE(test::exists(inbox + "/a.txt"));
    for (const MoveRecord& r : w->history()) {
        if (r.id == id) {
            EXPECT_EQ(r.state, moveState::restored);
        }
    }

    w->forgetFolder();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w->problem()) << w->problem()->toStdString();
    EXPECT_TRUE(w->sample());
}

TEST_F(WorkspaceTest, ScannedRowsAreShownWhileTheyAreStillBeingStored) {
    writeFile(inbox + "/a.txt", "a");
    w->start();
    ASSERT_TRUE(waitIdle());
    // Another connection holds the library's write lock, so storing the scan has to wait for it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(libraryFile().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    answer = QString::fromStdString(inbox);
    w->chooseFolder();
    const bool shown = QTest::qWaitFor([this] { return hasRow("a.txt"); }, 3000);
    const bool stillStoring = w->scanning() && w->status() != QStringLiteral("Up to date");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stillStoring);

    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->status(), QStringLiteral("Up to date"));
    Library library(FileUrl::fromPath(libraryFile().toStdString()));
    EXPECT_EQ(library.entries(*w->folder()), w->rows());
}

// Holds every content read of the scanner while set, so a test can act during verification.
std::atomic<bool> contentReadsHeld{false};
void waitWhileContentReadsHeld(const Entry&, DigestMode) {
    while (contentReadsHeld.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(WorkspaceTest, LargeDownloadsAreListedBeforeVerificationAndAFilingWaitsForTheGroups) {
    const std::string large(3 << 20, 'x');
    writeFile(inbox + "/disk.iso", large);
    writeFile(inbox + "/disk (1).iso", large);
    w->start();
    ASSERT_TRUE(waitIdle());
    contentReadsHeld = true;
    setContentReadHook(waitWhileContentReadsHeld);
    struct Release {
        ~Release() {
            contentReadsHeld = false;
            setContentReadHook(nullptr);
        }
    } release;

    answer = QString::fromStdString(inbox);
    w->chooseFolder();
    ASSERT_TRUE(QTest::qWaitFor([this] { return hasRow("disk.iso") && hasRow("disk (1).iso"); }, 5000));
    EXPECT_TRUE(w->scanning());
    EXPECT_TRUE(w->duplicateSets().empty());
    // Both copies to the Trash: the keep-one guard must see their group, so the request waits for it.
    select({"disk.iso", "disk (1).iso"});
    w->applyFiling(Filing::trash);
    EXPECT_FALSE(w->acting());

    contentReadsHeld = false;
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->duplicateSets().size(), 1u);
    EXPECT_EQ(w->problem(), QStringLiteral("Keep one file from each matching group in the inbox."));
    EXPECT_TRUE(test::exists(inbox + "/disk.iso"));
    EXPECT_TRUE(test::exists(inbox + "/disk (1).iso"));
}

TEST_F(WorkspaceTest, SelectedFileThatDisappearsLeavesTheSelectionAtTheNextScan) {
    writeFile(inbox + "/a.txt", "a");
    writeFile(inbox + "/b.txt", "b");
    startInInbox();
    select({"a.txt", "b.txt"});
    std::filesystem::remove(inbox + "/a.txt");
    w->refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(test::selectedUrls(*w), UrlSet{FileUrl::fromPath(inbox + "/b.txt")});
}

}  // namespace
}  // namespace tarnwick
