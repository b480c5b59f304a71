// SPDX-License-Identifier: GPL-3.0-or-later
// The file list at scale, offscreen: 100,000 rows shown after a scan's entries arrive, a search
// keystroke over them, and scrolling by a page; and the activity list opening on a journal of 10,000
// moves. Prints each figure with its target.
#include "library/library.h"
#include "ui/activity/activity_area.h"
#include "ui/art/symbols.h"
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/view_state.h"
#include "workspace/app_paths.h"
#include "workspace/workspace.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarnwick;

namespace {

constexpr int rowCount = 100000;
constexpr int historyCount = 10000;
constexpr int groupCount = 10000;
// One frame of the list at 60 Hz.
constexpr double frameBudget = 16;

EntryList makeRows() {
    static const char* words[] = {"Report", "invoice", "IMG", "setup", "notes", "Backup", "draft", "scan"};
    static const char* extensions[] = {".pdf", ".jpg", ".zip", ".dmg", ".txt", ".mp4", ".docx", ".png"};
    static const Kind kinds[] = {Kind::documents, Kind::images, Kind::archives,  Kind::installers,
                                 Kind::documents, Kind::media,  Kind::documents, Kind::images};
    EntryList rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        Entry e;
        const int w = (i * 7919) % 8;
        e.url = FileUrl::fromPath("/home/user/Downloads/" + std::string(words[w]) + " " + std::to_string(i) +
                                  " final" + extensions[(i / 3) % 8]);
        e.kind = kinds[(i / 3) % 8];
        e.stamp.bytes = 1000 + (static_cast<std::int64_t>(i) * 104729) % 50000000;
        e.stamp.inode = static_cast<std::uint64_t>(i) + 1;
        e.arrived.sinceReference = 800000000.0 - i;
        if (i % 5 < 3)
            e.origins = {"https://cdn" + std::to_string(i % 50) + ".example.com/files/" + std::to_string(i)};
        if (i % 10 == 0) e.digest = "digest-" + std::to_string(i / 20);  // pairs of identical content
        rows.push_back(std::move(e));
    }
    return rows;
}

// The same number of rows, of which 30,000 form 10,000 groups of identical content: an original, its
// " (1)" and its " copy".
EntryList makeGroupedRows() {
    EntryList rows = makeRows();
    for (Entry& e : rows) e.digest.reset();
    for (int g = 0; g < groupCount; ++g) {
        static const char* forms[] = {"", " (1)", " copy"};
        for (int m = 0; m < 3; ++m) {
            Entry& e = rows[static_cast<std::size_t>(g * 10 + m)];
            e.url =
                FileUrl::fromPath("/home/user/Downloads/Statement " + std::to_string(g) + forms[m] + ".pdf");
            e.digest = "group-" + std::to_string(g);
        }
    }
    return rows;
}

struct Figures {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    double median() {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    }
    double max() { return *std::max_element(ms.begin(), ms.end()); }
};

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Lets delayed layouts run, then paints the list's visible rows now.
void settle(FileArea& area) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    area.list()->viewport()->repaint();
}

void report(const char* what, double median, double max, double target) {
    std::printf("  %-52s median %7.2f ms  max %7.2f ms  target <= %4.0f ms  %s\n", what, median, max, target,
                median <= target ? "met" : "MISSED");
}

// Journals `historyCount` filings of files in `folder`, as earlier sessions would have.
void journal(const std::string& folder) {
    Library library(FileUrl::fromPath(libraryFile().toStdString()));
    for (int i = 0; i < historyCount; ++i) {
        Entry item;
        item.url = FileUrl::fromPath(folder + "/file " + std::to_string(i) + ".pdf");
        item.kind = Kind::documents;
        MoveRecord record = MoveRecord::make(
            item, FileUrl::fromPath(folder + "/Filed/Documents/file " + std::to_string(i) + ".pdf"),
            i % 4 == 0 ? "restored" : "filed");
        record.date.sinceReference = 800000000.0 - i;
        library.put(record, record.id.text(), Table::moves);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The journal goes into a private data folder, never the user's library.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    installIconTheme();
    const EntryList rows = makeRows();

    Workspace w;
    ViewState view;
    FileArea area(w, view);
    area.resize(1050 - 188, 560);
    area.show();
    settle(area);

    // Rows arrive: the workspace publishes them (groups, totals), the model resets, the list paints.
    Figures shown;
    Figures shownView;
    for (int i = 0; i < 7; ++i) {
        w.applyEntries({});
        settle(area);
        EntryList copy = rows;
        QElapsedTimer timer;
        timer.start();
        w.applyEntries(std::move(copy));
        settle(area);
        shown.add(elapsedMs(timer));
    }
    // The view's own share: a model reset over the same rows and the first paint.
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        w.setSection(Section::inbox);  // rebuilds the model from the workspace's rows
        settle(area);
        shownView.add(elapsedMs(timer));
    }
    if (area.model()->rowCount() != rowCount) {
        std::fprintf(stderr, "ui-bench: the list holds %d rows, not %d\n", area.model()->rowCount(),
                     rowCount);
        return 1;
    }

    // Keystrokes in the search field, each filtering 100,000 rows; the first one also makes the
    // workspace's search texts.
    auto* search = area.findChild<QLineEdit*>(QStringLiteral("search"));
    Figures keys;
    double firstKey = 0;
    const QString typed = QStringLiteral("report 1");
    for (int round = 0; round < 3; ++round) {
        for (QChar c : typed) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(search, c.toLatin1());
            settle(area);
            const double ms = elapsedMs(timer);
            if (round == 0 && keys.ms.empty() && firstKey == 0) {
                firstKey = ms;
            } else {
                keys.add(ms);
            }
        }
        for (int i = 0; i < typed.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(search, Qt::Key_Backspace);
            settle(area);
            keys.add(elapsedMs(timer));
        }
    }

    // Scrolling a page at a time through the list.
    QScrollBar* bar = area.list()->verticalScrollBar();
    Figures pages;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + bar->pageStep());
        settle(area);
        pages.add(elapsedMs(timer));
    }

    // Name order: the first switch makes the collation keys of every name once.
    QElapsedTimer sortTimer;
    sortTimer.start();
    view.setSortName(true);
    settle(area);
    const double sortFirst = elapsedMs(sortTimer);
    Figures sortedKeys;
    for (QChar c : typed) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(search, c.toLatin1());
        settle(area);
        sortedKeys.add(elapsedMs(timer));
    }

    // A rescan's rows arriving while the list is in name order: only new names need collation keys.
    w.setQuery(QString());
    Figures sortedShown;
    for (int i = 0; i < 5; ++i) {
        EntryList copy = rows;
        QElapsedTimer timer;
        timer.start();
        w.applyEntries(std::move(copy));
        settle(area);
        sortedShown.add(elapsedMs(timer));
    }

    // A rescan that found one new download (the newest row) while the list is in name order.
    Figures arrivedShown;
    for (int i = 0; i < 5; ++i) {
        EntryList copy = rows;
        Entry arrived = copy.front();
        arrived.url = FileUrl::fromPath("/home/user/Downloads/new download " + std::to_string(i) + ".zip");
        arrived.stamp.inode = 1000000 + static_cast<std::uint64_t>(i);
        arrived.arrived.sinceReference += 10;
        copy.insert(copy.begin(), std::move(arrived));
        QElapsedTimer timer;
        timer.start();
        w.applyEntries(std::move(copy));
        settle(area);
        arrivedShown.add(elapsedMs(timer));
    }

    std::printf("  %d rows, list %dx%d, offscreen\n", rowCount, area.list()->width(), area.list()->height());
    report("rows shown after applyEntries (publish, reset, paint)", shown.median(), shown.max(), 50);
    report("  of which the list: model reset and first paint", shownView.median(), shownView.max(), 50);
    report("search keystroke (filter, model update, repaint)", keys.median(), keys.max(), 30);
    std::printf("  %-52s %7.2f ms (makes the search texts once)\n", "  first keystroke after new rows",
                firstKey);
    report("scroll by a page (per frame)", pages.median(), pages.max(), 8);
    std::printf("  %-52s %7.2f ms (collation keys made once)\n", "switch to name order", sortFirst);
    report("search keystroke in name order", sortedKeys.median(), sortedKeys.max(), 30);
    report("rows shown after applyEntries, in name order", sortedShown.median(), sortedShown.max(), 50);
    report("  ... with one new file among them", arrivedShown.median(), arrivedShown.max(), 50);

    // Select Extra Copies over 10,000 groups of three (an original, " (1)" and " copy") among 100,000
    // rows, in a window of its own: the keepers chosen, 20,000 files selected, the list's selection and
    // marks painted.
    {
        Workspace grouped;
        ViewState groupedView;
        FileArea groupedArea(grouped, groupedView);
        groupedArea.resize(area.size());
        groupedArea.show();
        grouped.applyEntries(makeGroupedRows());
        grouped.setSection(Section::duplicates);
        settle(groupedArea);
        Figures extra;
        for (int i = 0; i < 7; ++i) {
            grouped.setSelection({});
            settle(groupedArea);
            QElapsedTimer timer;
            timer.start();
            groupedArea.selectExtraCopiesAction()->trigger();
            settle(groupedArea);
            extra.add(elapsedMs(timer));
        }
        std::printf("  %zu duplicate groups, %zu extra copies selected\n", grouped.duplicateSets().size(),
                    grouped.selection().size());
        report("Select Extra Copies (keepers, selection, repaint)", extra.median(), extra.max(), frameBudget);
    }

    // The activity list over a long journal: opened, and read through by an assistive technology.
    const std::string folder = (home.path() + "/Downloads").toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    journal(folder);
    Workspace journalled;
    journalled.start();
    journalled.connect(FileUrl::fromPath(folder), false);
    if (!QTest::qWaitFor(
            [&] { return !journalled.scanning() && journalled.history().size() == historyCount; }, 60000)) {
        std::fprintf(stderr, "ui-bench: the journal did not load\n");
        return 1;
    }
    Figures opened;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        ActivityArea activity(journalled);
        activity.resize(1050 - 188, 560);
        activity.show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        activity.list()->viewport()->repaint();
        opened.add(elapsedMs(timer));
    }
    ActivityArea activity(journalled);
    activity.resize(1050 - 188, 560);
    activity.show();
    QElapsedTimer readTimer;
    readTimer.start();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(activity.list());
    int undoButtons = 0;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        row->text(QAccessible::Name);
        undoButtons += row->childCount();
    }
    const double read = elapsedMs(readTimer);
    std::printf("  %d records in the activity list (%d with Undo)\n", historyCount, undoButtons);
    report("activity list opened (model, layout, first paint)", opened.median(), opened.max(), 50);
    std::printf("  %-52s %7.2f ms (every row's text and Undo)\n", "  read through by an assistive technology",
                read);
    return 0;
}
