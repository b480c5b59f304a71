// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the screenshots that software centres show: the real window on the sample folder, in a private
// home, drawn offscreen at a fixed size. Run by `make screenshots`, which writes them beside this file.
#include "ui/art/symbols.h"
#include "ui/look.h"
#include "ui/prompter.h"
#include "ui/update/commerce.h"
#include "ui/window/main_window.h"
#include "workspace/app_paths.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// No prompt is expected while the pictures are taken; one that comes is dismissed, not shown.
class DismissingPrompter : public tarnwick::Prompter {
public:
    void ask(QWidget*, const tarnwick::Prompt& prompt, std::function<void(int)> done) override {
        std::fprintf(stderr, "take-screenshots: dismissed \"%s\"\n", qPrintable(prompt.text));
        done(prompt.escapeButton);
    }
};

bool save(QWidget& window, const QString& path) {
    QTest::qWait(300);  // let the spinner and fades settle
    if (window.grab().save(path, "PNG")) return true;
    std::fprintf(stderr, "take-screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: take-screenshots FOLDER\n", stderr);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(name)));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QLatin1String(tarnwick::appName));
    QApplication::setApplicationName(QLatin1String(tarnwick::appName));
    tarnwick::applyLook(tarnwick::ColorScheme::light);
    tarnwick::installIconTheme();

    tarnwick::Workspace w;
    DismissingPrompter prompter;
    tarnwick::Commerce commerce(&prompter);
    tarnwick::MainWindow window(w, commerce, prompter);
    window.resize(1280, 800);
    window.show();
    const auto idle = [&w] { return w.folder() && w.sample() && !w.scanning() && !w.acting(); };
    if (!QTest::qWaitFor(idle, 60000)) {
        std::fputs("take-screenshots: the sample folder did not open\n", stderr);
        return 1;
    }
    if (!save(window, out + QStringLiteral("/inbox.png"))) return 1;

    w.setSection(tarnwick::Section::duplicates);
    w.selectExtraCopies();
    if (!save(window, out + QStringLiteral("/duplicates.png"))) return 1;

    // Two rules, the first previewed: its files are what the list shows.
    tarnwick::Rule notes;
    notes.kind = tarnwick::Kind::documents;
    notes.nameText = QStringLiteral("notes");
    notes.action = tarnwick::RuleAction::fileInto;
    notes.folder = QStringLiteral("Filed/Notes");
    tarnwick::Rule copies;
    copies.extraCopy = true;
    copies.action = tarnwick::RuleAction::trash;
    copies.automatic = true;
    w.setRules({notes, copies});
    w.setSection(tarnwick::Section::rules);
    w.previewRule(0);
    if (!QTest::qWaitFor(idle, 60000) || !save(window, out + QStringLiteral("/rules.png"))) return 1;
    w.setRules({});

    // Archive two files of the inbox, so that the activity history has moves to show.
    w.setSection(tarnwick::Section::inbox);
    tarnwick::RowList chosen;
    const tarnwick::EntryList& rows = w.rows();
    for (int row = 0; row < int(rows.size()) && chosen.size() < 2; ++row) {
        if (!w.isDuplicate(rows[std::size_t(row)])) chosen.push_back(row);
    }
    w.setSelection(chosen);
    w.applyFiling(tarnwick::Filing::archive);
    if (!QTest::qWaitFor([&] { return !w.history().empty(); }, 60000) || !QTest::qWaitFor(idle, 60000)) {
        std::fputs("take-screenshots: the moves were not recorded\n", stderr);
        return 1;
    }
    w.setSection(tarnwick::Section::activity);
    return save(window, out + QStringLiteral("/activity.png")) ? 0 : 1;
}
