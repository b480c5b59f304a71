// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/launch_milestones.h"

#include "workspace/workspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace tarnwick {

namespace {

void milestone(const char* name) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "milestone %s %lld.%09ld\n", name, static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stderr);
}

// Watches paint events for the first one of a list viewport that has rows to show: the moment the
// user sees files, not the moment the workspace publishes them.
class FirstRowsPainted : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint) {
            auto* view = watched->parent() ? qobject_cast<QAbstractItemView*>(watched->parent()) : nullptr;
            if (view && view->viewport() == watched && view->model() && view->model()->rowCount() > 0) {
                done_ = true;
                milestone("rows");
                qApp->removeEventFilter(this);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

}  // namespace

void reportLaunchMilestones(Workspace& workspace) {
    const char* wanted = std::getenv("TARNWICK_MILESTONES");
    if (!wanted || !*wanted) return;
    milestone("start");
    qApp->installEventFilter(new FirstRowsPainted(qApp));
    QObject::connect(&workspace, &Workspace::statusChanged, &workspace, [&workspace] {
        if (workspace.status() == Workspace::upToDateText()) milestone("uptodate");
    });
}

}  // namespace tarnwick
