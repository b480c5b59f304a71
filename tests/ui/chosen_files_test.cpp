// SPDX-License-Identifier: GPL-3.0-or-later
// What the user confirms is what moves, with downloads still arriving: a chosen file that changes, is
// saved anew or is replaced under its name, before the action is pressed or while its confirmation is
// open, never moves, and the last copy of a content stays in the folder. Real files, the real monitor.
#include "ui/files/file_area.h"
#include "ui/window/hero_band.h"
#include "ui_fixture.h"
#include "window_fixture.h"

#include <QAction>
#include <QLabel>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

enum class When { beforePressing, whileConfirming };

// What happens to the chosen file meanwhile.
enum class Change {
    appendedCopy,  // a download tool appends to an extra copy that Select Extra Copies chose
    savedAnew,     // an editor saves a file listed by age through a temporary file and a rename
    replaced,      // the same name arrives again from another site while a search lists the old one
};

struct Case {
    Change change;
    Filing filing;
    When when;
};

std::string describe(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    const char* change[] = {"AppendedCopy", "SavedAnew", "Replaced"};
    return std::string(change[static_cast<int>(c.change)]) + (c.filing == Filing::trash ? "Trash" : "Archive") +
           (c.when == When::beforePressing ? "BeforePressing" : "WhileConfirming");
}

class ChosenFilesTest : public test::WindowTest, public ::testing::WithParamInterface<Case> {
protected:
    FileArea* area() { return window->findChild<FileArea*>(); }
    QString count() { return window->findChild<QLabel*>(QStringLiteral("selectionCount"))->text(); }
    QAction* action(Filing filing) {
        return filing == Filing::trash ? area()->trashAction() : area()->archiveAction();
    }
    std::optional<Stamp> stampOf(const std::string& name) {
        for (const Entry& e : w.rows())
            if (e.url.fileName() == name) return e.stamp;
        return std::nullopt;
    }
    // Waits until the monitor's scan has published the file as it now is on disk.
    void waitForRescanOf(const std::string& name, const std::optional<Stamp>& before) {
        ASSERT_TRUE(test::waitUntil([&] { return stampOf(name) != before && !w.scanning(); }))
            << name << " was not scanned again";
    }
    std::string archived(const std::string& name) { return inbox / ("Tarnwick Archive/" + name); }
    // Whether the file left the folder by the action.
    bool moved(const std::string& name, Filing filing) {
        if (test::exists(inbox / name)) return false;
        return filing == Filing::archive ? test::exists(archived(name)) : true;
    }
};

TEST_P(ChosenFilesTest, OnlyWhatTheConfirmationShowedMovesUnchanged) {
    const Case c = GetParam();
    const std::string content(10'000, 'a');
    std::string chosen;      // the file that changes
    std::string alsoChosen;  // a file chosen with it that does not change, if any
    switch (c.change) {
        case Change::appendedCopy:
            for (const char* name : {"atlas.pdf", "atlas (1).pdf", "atlas (2).pdf"})
                test::writeFile(inbox / name, content);
            chosen = "atlas (1).pdf";
            alsoChosen = "atlas (2).pdf";
            break;
        case Change::savedAnew:
            test::writeFile(inbox / "old report.pdf", "draft");
            chosen = "old report.pdf";
            break;
        case Change::replaced:
            test::writeFile(inbox / "invoice.pdf", "first invoice");
            test::setXattr(inbox / "invoice.pdf", "user.xdg.origin.url", "https://shop.example/invoice.pdf");
            test::writeFile(inbox / "notes.txt", "other");
            chosen = "invoice.pdf";
            break;
    }
    connectInbox();

    // How the user comes to choose the file.
    switch (c.change) {
        case Change::appendedCopy:
            w.setSection(Section::duplicates);
            area()->selectExtraCopiesAction()->trigger();
            ASSERT_EQ(count(), "2 selected");
            break;
        case Change::savedAnew: {
            // A clock a second past the file's first week: only a file saved after it is newer.
            const Entry& e = w.rows().front();
            const QDateTime arrival = QDateTime::fromMSecsSinceEpoch(qint64(e.arrived.unixSeconds() * 1000));
            const QDateTime line = arrival.addMSecs(1000);
            w.setClock([line] { return line.addDays(7); });
            w.setAgeFilter(AgeFilter::week);
            test::selectUrls(w, {e.url});
            ASSERT_EQ(count(), "1 selected");
            // The new save must arrive after that line.
            ASSERT_TRUE(test::waitUntil([&] { return QDateTime::currentDateTime() > line.addMSecs(200); }));
            break;
        }
        case Change::replaced:
            w.setQuery(QStringLiteral("shop.example"));
            test::selectUrls(w, {FileUrl::fromPath(inbox / chosen)});
            ASSERT_EQ(count(), "1 selected");
            break;
    }

    const auto change = [&] {
        const std::optional<Stamp> before = stampOf(chosen);
        switch (c.change) {
            case Change::appendedCopy: {
                std::ofstream out(inbox / chosen, std::ios::app);
                out << "appended";
                break;
            }
            case Change::savedAnew:
                test::writeFile(inbox / ".old report.pdf.tmp", "edited");
                ASSERT_EQ(std::rename((inbox / ".old report.pdf.tmp").c_str(), (inbox / chosen).c_str()), 0);
                break;
            case Change::replaced:
                test::writeFile(inbox / "invoice.pdf.part", "second invoice");
                test::setXattr(inbox / "invoice.pdf.part", "user.xdg.origin.url", "https://mirror.example/invoice.pdf");
                ASSERT_EQ(std::rename((inbox / "invoice.pdf.part").c_str(), (inbox / chosen).c_str()), 0);
                break;
        }
        waitForRescanOf(chosen, before);
    };

    if (c.when == When::beforePressing) {
        change();
        if (alsoChosen.empty()) {
            // The list no longer shows the file it had: nothing is chosen and nothing can be asked.
            EXPECT_EQ(count(), FileArea::countText(0));
            EXPECT_FALSE(action(c.filing)->isEnabled());
            w.setFiling(c.filing);
            EXPECT_TRUE(prompter.seen.empty()) << "asked to move nothing";
        } else {
            EXPECT_EQ(count(), "1 selected");
            action(c.filing)->trigger();
            ASSERT_EQ(prompter.asked.size(), 1u);
            EXPECT_TRUE(prompter.asked.front().prompt.text.startsWith(QString::fromStdString(alsoChosen)));
            EXPECT_FALSE(prompter.asked.front().prompt.text.contains(QString::fromStdString(chosen)));
            prompter.press(QString::fromUtf8(rawValue(c.filing).data()) + QStringLiteral(" · 1 selected"));
            ASSERT_TRUE(waitIdle());
            EXPECT_FALSE(w.problem());
        }
    } else {
        action(c.filing)->trigger();
        ASSERT_EQ(prompter.asked.size(), 1u);
        const QString confirm = prompter.asked.front().prompt.buttons.front();
        change();
        prompter.press(confirm);
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(w.problem());
        EXPECT_TRUE(w.problem()->contains(QString::fromStdString(chosen) + " changed. Refresh and review it again."))
            << w.problem()->toStdString();
    }

    // The changed file is still in the folder, as it now is; the last copy of a content stays.
    EXPECT_TRUE(test::exists(inbox / chosen));
    if (!alsoChosen.empty()) {
        EXPECT_TRUE(moved(alsoChosen, c.filing)) << alsoChosen;
        EXPECT_TRUE(test::exists(inbox / "atlas.pdf"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    WithDownloadsArriving, ChosenFilesTest,
    ::testing::ValuesIn([] {
        std::vector<Case> cases;
        for (Change change : {Change::appendedCopy, Change::savedAnew, Change::replaced})
            for (Filing filing : {Filing::trash, Filing::archive})
                for (When when : {When::beforePressing, When::whileConfirming}) cases.push_back({change, filing, when});
        return cases;
    }()),
    describe);

class KeepOneTest : public test::WindowTest {};

TEST_F(KeepOneTest, TheGuardSpeaksInsteadOfTheConfirmation) {
    test::writeFile(inbox / "a.pdf", "same");
    test::writeFile(inbox / "a (1).pdf", "same");
    connectInbox();
    auto* area = window->findChild<FileArea*>();
    w.setSection(Section::duplicates);
    area->list()->selectAll();
    ASSERT_EQ(w.selection().size(), 2u);
    area->trashAction()->trigger();
    // Nothing to agree to: the alert says why instead.
    ASSERT_EQ(prompter.seen.size(), 1u);
    EXPECT_EQ(prompter.seen.front().title, "Tarnwick");
    EXPECT_EQ(prompter.seen.front().text, "Keep one file from each matching group in the inbox.");
    EXPECT_EQ(prompter.seen.front().buttons, QStringList{"OK"});
    EXPECT_FALSE(w.filing());
    prompter.press("OK");
    EXPECT_TRUE(test::exists(inbox / "a.pdf"));
    EXPECT_TRUE(test::exists(inbox / "a (1).pdf"));
}

TEST_F(KeepOneTest, WhileTheGroupsAreVerifiedTheHeroSaysSoInsteadOfNone) {
    // Files of more than a mebibyte each are listed before their groups are known.
    const std::string big(3 << 20, 'b');
    test::writeFile(inbox / "disk.iso", big);
    test::writeFile(inbox / "disk (1).iso", big);
    // What the duplicates' hero says while the files are listed, as the scan goes on.
    std::vector<QString> subtitles;
    const auto heard = [&] {
        if (!w.rows().empty()) subtitles.push_back(heroSubtitleText(w));
    };
    QObject::connect(&w, &Workspace::rowsChanged, heard);
    QObject::connect(&w, &Workspace::statusChanged, heard);
    w.connect(FileUrl::fromPath(inbox.path()), false);
    w.setSection(Section::duplicates);
    ASSERT_TRUE(waitIdle());
    ASSERT_FALSE(subtitles.empty());
    EXPECT_EQ(subtitles.back(), QStringLiteral("1 matching groups  ·  2 files"));
    subtitles.pop_back();
    EXPECT_TRUE(std::any_of(subtitles.begin(), subtitles.end(), [](const QString& s) { return s.startsWith("Verifying "); }))
        << "the rows were shown before verification ended";
    for (const QString& s : subtitles) EXPECT_FALSE(s.startsWith("0 matching groups")) << s.toStdString();
}

}  // namespace
}  // namespace tarnwick
