// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, choosing and remembering the folder, and forgetting it.
#include "workspace_fixture.h"

#include "library/library.h"
#include "workspace/app_paths.h"
#include "workspace/remembered_folder.h"

#include <QSignalSpy>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace tarnwick {
namespace {

using test::WorkspaceTest;
using test::writeFile;

// Expected problem text when a remembered path cannot be connected at start; the gone-folder,
// plain-file and file-link tests all compare against it.
const QString reconnect = QStringLiteral("Reconnect your folder to resume reviewing it.");
// Expected problem text when the chooser answers with a path that does not exist; the connected
// and remembered folder are left as they were.
const QString accessUnavailable = QStringLiteral("Folder access is unavailable. Choose the folder again.");

// Builds the path the workspace connects to for the sample: the support folder, a slash, then the
// sample folder name, as a std::string so it compares directly with FileUrl::path.
std::string samplePath() {
    return (supportFolder() + QStringLiteral("/") + QLatin1String(sampleFolderName)).toStdString();
}

// Every section must survive rawValue then sectionFromRaw unchanged, while the lowercase text
// "inbox" and the empty text both give nullopt.
TEST(SectionRaw, RoundTripsAndRefusesOtherTexts) {
    for (Section s : allSections) EXPECT_EQ(sectionFromRaw(rawValue(s)), s);
    EXPECT_EQ(rawValue(Section::installers), "Installers");
    EXPECT_EQ(sectionFromRaw("inbox"), std::nullopt);
    EXPECT_EQ(sectionFromRaw(""), std::nullopt);
}

// Before start() the status already reads "Opening library" and the sample flag is set, but no
// folder is connected and the section is inbox.
TEST_F(WorkspaceTest, NewWorkspaceShowsTheSampleStateBeforeStart) {
    EXPECT_EQ(w->status(), QStringLiteral("Opening library"));
    EXPECT_TRUE(w->sample());
    EXPECT_FALSE(w->folder());
    EXPECT_EQ(w->section(), Section::inbox);
}

// The second start() must not begin another scan, which scansStarted() equal to 1 checks. The
// sample gives 7 rows and one duplicate set headed by "Project brief (1).txt", and it is not
// written as the remembered folder.
TEST_F(WorkspaceTest, FirstLaunchBuildsScansAndCachesTheSampleOnce) {
    w->start();
    w->start();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(w->sample());
    ASSERT_TRUE(w->folder());
    EXPECT_EQ(w->folder()->path, samplePath());
    EXPECT_FALSE(w->problem());
    EXPECT_EQ(w->rows().size(), 7u);
    ASSERT_EQ(w->duplicateSets().size(), 1u);
    EXPECT_EQ(namesAt(w->duplicateSets()[0]).front(), "Project brief (1).txt");
    EXPECT_EQ(w->status(), QStringLiteral("Up to date"));
    EXPECT_TRUE(w->refreshed());
    EXPECT_EQ(scansStarted(), 1);
    EXPECT_FALSE(rememberedFolder());

    // A separate Library on the same file reads back exactly the rows, so the scan result was
    // stored in the library, not only held by the workspace.
    Library library(FileUrl::fromPath(libraryFile().toStdString()));
    EXPECT_EQ(library.entries(*w->folder()), w->rows());
}

// A missing remembered folder yields the reconnect problem and the sample, yet the remembered
// setting still holds the missing path afterwards.
TEST_F(WorkspaceTest, RememberedFolderThatIsGoneFallsBackToTheSampleAndStaysRemembered) {
    rememberFolder(FileUrl::fromPath(root_ / "gone"));
    w->start();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->problem(), reconnect);
    EXPECT_TRUE(w->sample());
    EXPECT_EQ(w->folder()->path, samplePath());
    EXPECT_EQ(rememberedFolder(), root_ / "gone");
}

TEST_F(WorkspaceTest, RememberedPathThatIsAFileOrALinkToAFileIsNotConnected) {
    writeFile(root_ / "plain", "x");
    ASSERT_EQ(::symlink((root_ / "plain").c_str(), (root_ / "link").c_str()), 0);
    for (const char* name : {"plain", "link"}) {
        SCOPED_TRACE(name);
        rememberFolder(FileUrl::fromPath(root_ / name));
        // A new Workspace for each name makes start() read the setting just written. The problem
        // is checked with no wait, so the refusal is settled inside start(); waiting for the scan
        // to end keeps it from running past the end of the iteration.
        Workspace fresh;
        fresh.start();
        EXPECT_EQ(fresh.problem(), reconnect);
        EXPECT_TRUE(fresh.sample());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fresh.scanning(); }, 15000));
    }
}

// The remembered link resolves to inbox, and the remembered setting is rewritten to that resolved
// path. An empty panels list shows that no chooser was opened.
TEST_F(WorkspaceTest, RememberedFolderReconnectsAndALinkedOneIsRenewedByItsResolvedPath) {
    writeFile(inbox + "/report.pdf", "pdf");
    ASSERT_EQ(::symlink(inbox.c_str(), (root_ / "linked").c_str()), 0);
    rememberFolder(FileUrl::fromPath(root_ / "linked"));
    w->start();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w->problem());
    EXPECT_FALSE(w->sample());
    EXPECT_EQ(w->folder()->path, inbox);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"report.pdf"});
    EXPECT_EQ(rememberedFolder(), inbox);
    EXPECT_TRUE(panels.empty());
}

TEST_F(WorkspaceTest, UnopenableLibraryLeavesTheWorkspaceUnavailable) {
    // The data folder is a file: nothing can be made inside it.
    writeFile(root_ / ".local", "not a folder");
    // Status and problem are checked without waiting, so the failure to open the library is
    // reported inside start(). The problem text is strerror(ENOTDIR).
    w->start();
    EXPECT_EQ(w->status(), QStringLiteral("Library unavailable"));
    EXPECT_EQ(w->problem(), QString::fromUtf8(std::strerror(ENOTDIR)));
    EXPECT_FALSE(w->folder());
    EXPECT_TRUE(w->sample());
    const auto before = statuses.size();
    // A second start() adds no status, so a library that failed to open is not tried again.
    w->start();
    EXPECT_EQ(statuses.size(), before);
}

TEST_F(WorkspaceTest, ARefusedLibraryLeavesTheWorkspaceUnavailableWithTheReason) {
    // With the library refused up front, the given reason becomes the problem and no library file
    // is created.
    w->refuseLibrary(QStringLiteral("Not a directory"));
    w->start();
    EXPECT_EQ(w->status(), QStringLiteral("Library unavailable"));
    EXPECT_EQ(w->problem(), QStringLiteral("Not a directory"));
    EXPECT_FALSE(w->folder());
    EXPECT_FALSE(test::exists(libraryFile().toStdString()));
}

TEST_F(WorkspaceTest, AFolderWhoseNameIsNotUtf8ConnectsByItsOwnBytes) {
    // The bytes 0xE9 and 0xFF make this name invalid UTF-8. The connected and remembered paths
    // must still equal these exact bytes.
    const std::string odd = root_ / "caf\xe9 \xff";
    test::makeDir(odd);
    writeFile(odd + "/a.txt", "a");
    w->start();
    ASSERT_TRUE(waitIdle());
    connectFolder(odd);  // the chooser answers with the decoded, lossy path
    EXPECT_FALSE(w->problem()) << w->problem()->toStdString();
    ASSERT_TRUE(w->folder());
    EXPECT_EQ(w->folder()->path, odd);
    EXPECT_EQ(rememberedFolder(), odd);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"a.txt"});
}

TEST_F(WorkspaceTest, ForgettingWhenTheSettingsCannotBeWrittenChangesNothing) {
    writeFile(inbox + "/a.txt", "a");
    startInInbox();
    select({"a.txt"});
    w->applyFiling(Filing::archive);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(w->history().size(), 1u);

    // No byte can be written while forgetting starts (root ignores permissions, not file-size limits).
    QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick")).setValue(QStringLiteral("test.other"), 1);
    // With SIGXFSZ ignored, a write past the file-size limit fails with an error instead of ending
    // the test process.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The soft limit drops to zero while the hard limit is kept, so the original soft limit can be
    // set again afterwards.
    const rlimit none{0, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    // Only the call that begins forgetting runs under the limit, because the limit is restored
    // before waiting. Afterwards the folder, the remembered path and the one history entry must
    // all be unchanged.
    w->forgetFolder();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousSignal);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(w->problem());
    EXPECT_FALSE(w->sample());
    EXPECT_EQ(w->folder()->path, inbox);
    EXPECT_EQ(rememberedFolder(), inbox);
    Library library(FileUrl::fromPath(libraryFile().toStdString()));
    EXPECT_EQ(library.history(*w->folder()).size(), 1u);
}

TEST_F(WorkspaceTest, ChoosingAFolderUsesTheChooserAndRemembersTheFolder) {
    w->start();
    ASSERT_TRUE(waitIdle());
    writeFile(inbox + "/a.txt", "a");

    // A nullopt answer stands for a cancelled chooser; the panel is still recorded, and the sample
    // stays connected.
    answer = std::nullopt;  // cancelled
    w->chooseFolder();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].prompt, QStringLiteral("Use this folder"));
    EXPECT_EQ(
        panels[0].message,
        QStringLiteral("Choose Downloads or another folder to review. Files move only when you confirm."));
    // The chooser opens at the Downloads folder under the test root.
    EXPECT_EQ(panels[0].startFolder, QString::fromStdString(root_ / "Downloads"));
    EXPECT_TRUE(w->sample());

    connectFolder(inbox);
    EXPECT_FALSE(w->sample());
    EXPECT_EQ(w->folder()->path, inbox);
    EXPECT_EQ(rowNames(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(rememberedFolder(), inbox);

    // Answering with a path that does not exist gives accessUnavailable, and inbox stays both
    // connected and remembered.
    answer = QString::fromStdString(root_ / "missing");
    w->chooseFolder();
    EXPECT_EQ(w->problem(), accessUnavailable);
    EXPECT_EQ(w->folder()->path, inbox);
    EXPECT_EQ(rememberedFolder(), inbox);
}

// The kernel's views of the system are folders of zero-byte "files" that would all look alike; they
// are refused by name of what they are, and the connected folder stays.
TEST_F(WorkspaceTest, PseudoFileSystemsAreRefused) {
    writeFile(inbox + "/a.txt", "a");
    startInInbox();
    const QString refusal = QStringLiteral(
        "This folder shows the running system, not files you keep. Choose Downloads or another folder of "
        "your own.");
    for (const char* system : {"/proc", "/proc/self", "/sys/kernel", "/dev"}) {
        SCOPED_TRACE(system);
        // connectChosen is called directly for each system folder. Each refusal leaves inbox
        // connected and remembered.
        w->connectChosen(QString::fromLatin1(system));
        EXPECT_EQ(w->problem(), refusal);
        EXPECT_EQ(w->folder()->path, inbox);
        EXPECT_EQ(rememberedFolder(), inbox);
    }
    // A memory file system is a real one.
    const test::TempDir shm("/dev/shm");
    connectFolder(shm.path());
    EXPECT_EQ(w->folder()->path, shm.path());
}

TEST_F(WorkspaceTest, ForgettingRemovesTheFolderFromLibraryAndSettingsAndOpensTheSample) {
    writeFile(inbox + "/a.txt", "a");
    startInInbox();
    const FileUrl folder = *w->folder();

    w->forgetFolder();
    // acting() is true right after forgetFolder(), so forgetting finishes only after waitIdle().
    EXPECT_TRUE(w->acting());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w->problem());
    EXPECT_TRUE(w->sample());
    EXPECT_EQ(w->folder()->path, samplePath());
    EXPECT_FALSE(rememberedFolder());
    Library library(FileUrl::fromPath(libraryFile().toStdString()));
    // The library keeps no entries for the forgotten folder once the sample is open.
    EXPECT_TRUE(library.entries(folder).empty());
}

TEST_F(WorkspaceTest, ForgettingThatFailsKeepsTheFolderAndWatchesItAgain) {
    writeFile(inbox + "/a.txt", "a");
    startInInbox();

    // The library refuses to delete anything from now on.
    runSql("CREATE TRIGGER keep BEFORE DELETE ON cache BEGIN SELECT RAISE(ABORT, 'kept'); END;");

    w->forgetFolder();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->problem(), QStringLiteral("Could not clear history."));
    EXPECT_FALSE(w->sample());
    EXPECT_EQ(w->folder()->path, inbox);
    EXPECT_EQ(rememberedFolder(), inbox);

    // No scan follows the failure, but the monitor notices the next change.
    const int scans = scansStarted();
    writeFile(inbox + "/b.txt", "b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasRow("b.txt"); }, 10000));
    EXPECT_EQ(scansStarted(), scans + 1);
}

}  // namespace
}  // namespace tarnwick
