// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the window's widget tests: reading a list's shown rows and clicking them as the
// user would. Entries, prompters and workspaces in a private home come from tests/support.
#pragma once

#include "support/answering_prompter.h"
#include "support/entries.h"
#include "support/private_home.h"
#include "support/selection.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QLocale>
#include <QTest>

#include <ctime>
#include <string>
#include <vector>

namespace tarnwick::test {

// Dates and numbers as they read in the C locale and in UTC, whatever the machine running the tests
// is set to, for as long as the object lives.
class ScopedLocaleAndZone {
public:
    ScopedLocaleAndZone() : locale_(QLocale()), zone_(qgetenv("TZ")), hadZone_(qEnvironmentVariableIsSet("TZ")) {
        QLocale::setDefault(QLocale::c());
        qputenv("TZ", "UTC");
        ::tzset();
    }
    ~ScopedLocaleAndZone() {
        QLocale::setDefault(locale_);
        if (hadZone_)
            qputenv("TZ", zone_);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    ScopedLocaleAndZone(const ScopedLocaleAndZone&) = delete;
    ScopedLocaleAndZone& operator=(const ScopedLocaleAndZone&) = delete;

private:
    QLocale locale_;
    QByteArray zone_;
    bool hadZone_;
};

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

}  // namespace tarnwick::test
