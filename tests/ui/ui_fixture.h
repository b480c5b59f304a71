// Helpers shared by the window's widget tests: entries made up in memory, a workspace over a real
// temporary folder with its library in a temporary home, waits with a time limit, and a prompter that
// the test answers.
#pragma once

#include "records/entry.h"
#include "support/temp_dir.h"
#include "ui/prompter.h"
#include "workspace/workspace.h"

#include <QAbstractItemView>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tarnwick::test {

struct EntrySpec {
    std::string name;
    double arrived = 0;  // seconds since the reference date; rows list the newest first
    std::int64_t bytes = 1000;
    Kind kind = Kind::documents;
    std::vector<std::string> origins = {};
    std::optional<std::string> digest = std::nullopt;
};

inline Entry makeEntry(const EntrySpec& spec, const std::string& folder = "/nowhere") {
    Entry e;
    e.url = FileUrl::fromPath(folder + "/" + spec.name);
    e.stamp.bytes = spec.bytes;
    e.arrived.sinceReference = spec.arrived;
    e.kind = spec.kind;
    e.origins = spec.origins;
    e.digest = spec.digest;
    return e;
}

// Entries in the order given (callers give them newest first, as a scan would).
inline EntryList makeEntries(const std::vector<EntrySpec>& specs, const std::string& folder = "/nowhere") {
    EntryList entries;
    for (const EntrySpec& s : specs) entries.push_back(makeEntry(s, folder));
    return entries;
}

inline FileUrl urlOf(const std::string& name, const std::string& folder = "/nowhere") {
    return FileUrl::fromPath(folder + "/" + name);
}

inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
    return QTest::qWaitFor(condition, milliseconds);
}

// The shown rows' display texts, top to bottom.
inline std::vector<std::string> shownTexts(const QAbstractItemModel& model) {
    std::vector<std::string> texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.push_back(model.index(row, 0).data().toString().toStdString());
    return texts;
}

// Clicks a row of a list as the user would, with modifiers for extending the selection.
inline void clickRow(QAbstractItemView& view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QModelIndex index = view.model()->index(row, 0);
    view.scrollTo(index);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(index).center());
}

// Holds every prompt until the test answers it.
class FakePrompter : public Prompter {
public:
    struct Asked {
        Prompt prompt;
        std::function<void(int)> done;
    };

    void ask(QWidget*, const Prompt& prompt, std::function<void(int)> done) override {
        asked.push_back({prompt, std::move(done)});
    }
    // Answers the oldest open prompt with a button index (escapeButton for Escape).
    void answer(int button) {
        ASSERT_FALSE(asked.empty());
        Asked first = std::move(asked.front());
        asked.erase(asked.begin());
        first.done(button);
    }

    std::vector<Asked> asked;
};

// A workspace with its library and data in a private home, connected to a real folder there.
class LiveWorkspace {
public:
    LiveWorkspace() : home_(root_ / "home"), folderPath_(root_ / "Downloads") {
        makeDir(root_ / "home");
        makeDir(folderPath_);
    }

    const std::string& folder() const { return folderPath_; }
    std::string operator/(std::string_view name) const { return folderPath_ + "/" + std::string(name); }

    // Opens the library (and the sample workspace), then connects the folder and waits for its scan.
    void start(Workspace& w) {
        w.start();
        ASSERT_TRUE(waitUntil([&] { return !w.scanning() && w.folder().has_value(); }));
        w.connect(FileUrl::fromPath(folderPath_), false);
        ASSERT_TRUE(waitUntil([&] { return !w.scanning(); }));
    }

private:
    TempDir root_;
    ScopedHome home_;
    std::string folderPath_;
};

}  // namespace tarnwick::test
