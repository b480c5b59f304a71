// SPDX-License-Identifier: GPL-3.0-or-later
// workspace-bench FOLDER: what the GUI thread pays for a large folder. Publishing its entries, a
// search keystroke over them, and the longest time the event loop is held up during a whole scan cycle
// (first open of the folder, then reopening it with its cached entries shown while it is rescanned).
#include "records/file_url.h"
#include "scanner/scan_folder.h"
#include "workspace/remembered_folder.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tarnwick;

namespace {

double milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `step` `runs` times, each after `prepare` (not timed); gives the median time of `step`.
double timed(int runs, const std::function<void()>& prepare, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(milliseconds(timer));
    }
    return median(times);
}

// The longest stretch during which the event loop could not run a 1 ms timer, while `work` runs
// (its synchronous part included) until `done` says so.
double longestBlock(const std::function<void()>& work, const std::function<bool()>& done) {
    double longest = 0;
    QElapsedTimer sinceTick;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, milliseconds(sinceTick));
        sinceTick.restart();
    });
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    probe.start();
    check.start();
    sinceTick.start();
    work();
    loop.exec();
    longest = std::max(longest, milliseconds(sinceTick));
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: workspace-bench FOLDER\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
    const FileUrl url = FileUrl::fromPath(QFile::encodeName(folder).toStdString());

    const EntryList entries = scanFolder(url, {}, {}).entries;
    std::printf("   %zu entries\n", entries.size());

    {
        Workspace w;
        EntryList copy;
        // Each call after the last one's leftovers are freed and its search texts made (worker threads),
        // as when a scan's result arrives seconds after the one before.
        const double apply = timed(
            5,
            [&] {
                copy = entries;
                QThreadPool::globalInstance()->waitForDone();
            },
            [&] { w.applyEntries(std::move(copy)); });
        std::printf("   applyEntries of all entries:                 %7.1f ms  (target 30)\n", apply);
        const double grouping = timed(
            5, [] { QThreadPool::globalInstance()->waitForDone(); }, [&] { (void)groupDuplicates(entries); });
        std::printf("   of which grouping duplicates:                %7.1f ms\n", grouping);

        QElapsedTimer first;
        first.start();
        w.setQuery(QStringLiteral("a"));
        const std::size_t firstCount = w.visibleRows().size();
        std::printf("   first search after applyEntries (texts made): %7.1f ms  (%zu visible)\n",
                    milliseconds(first), firstCount);

        const QString letters = QStringLiteral("etaoinsr");
        int next = 0;
        std::size_t count = 0;
        // The view of the rows is made by the search itself.
        const double keystroke = timed(
            8, [] {}, [&] {
                w.setQuery(letters.mid(next++ % letters.size(), 1));
                count = w.visibleRows().size();
            });
        std::printf("   search keystroke, visible rows:              %7.1f ms  (target 15)\n", keystroke);
    }

    rememberFolder(url);
    for (const char* round : {"first open (no cache)", "reopen (cached rows, then rescan)"}) {
        Workspace w;
        QElapsedTimer cycle;
        cycle.start();
        bool started = false;
        const double block = longestBlock(
            [&] {
                w.start();
                started = true;
            },
            [&] { return started && !w.scanning() && !w.rows().empty(); });
        std::printf("   %-34s longest GUI block %6.1f ms  (target 50), cycle %6.0f ms, %zu rows\n", round,
                    block, milliseconds(cycle), w.rows().size());
        if (w.problem()) std::printf("   problem: %s\n", qPrintable(*w.problem()));
    }
    return 0;
}
