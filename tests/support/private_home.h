// SPDX-License-Identifier: GPL-3.0-or-later
// A workspace's private home: HOME, the XDG folders and the settings file point into a fresh temporary
// folder for the life of the object, so that the library, the sample, the remembered folder and the
// Trash of a test are its own. A Downloads folder waits there to be connected. Also the waits every
// test of a workspace needs, each with a time limit.
#pragma once

#include "records/file_url.h"
#include "support/qt_printing.h"
#include "support/temp_dir.h"
#include "workspace/workspace.h"

#include <QSettings>
#include <QString>
#include <QTest>

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tarnwick::test {

// Runs the event loop until `condition` holds; false after the time limit.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 20000) {
    return QTest::qWaitFor(condition, milliseconds);
}

// Waits until the workspace neither scans nor moves files.
[[nodiscard]] inline bool waitIdle(const Workspace& w, int milliseconds = 20000) {
    return waitUntil([&w] { return !w.scanning() && !w.acting(); }, milliseconds);
}

// A folder's path, with `/` to name something inside it.
class FolderPath {
public:
    explicit FolderPath(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

class PrivateHome {
public:
    PrivateHome() : scoped_(root_.path()), downloads_(root_ / "Downloads") {
        // QSettings keeps the config folder it first saw for the whole process unless told again.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(root_ / ".config"));
        makeDir(downloads_.path());
    }

    // The home itself, and paths below it.
    const std::string& path() const { return root_.path(); }
    std::string operator/(std::string_view name) const { return root_ / name; }
    // The home's Downloads folder, made empty.
    const FolderPath& downloads() const { return downloads_; }

    // Opens the library (on the sample), then connects Downloads without remembering it and waits for
    // its first scan.
    void start(Workspace& w) const {
        w.start();
        ASSERT_TRUE(waitUntil([&] { return !w.scanning() && w.folder().has_value(); }));
        w.connect(FileUrl::fromPath(downloads_.path()), false);
        ASSERT_TRUE(waitIdle(w));
        ASSERT_FALSE(w.sample());
    }

private:
    TempDir root_;
    ScopedHome scoped_;
    FolderPath downloads_;
};

}  // namespace tarnwick::test
