// SPDX-License-Identifier: GPL-3.0-or-later
// File names that a web page chose, in the real dialogs and in the window: always literal text on one
// line, never markup that styles the dialog, hides its lines, loads a file or opens a link.
#include "ui/activity/activity_area.h"
#include "ui/display_text.h"
#include "ui/files/file_list_model.h"
#include "ui/files/provenance_inspector.h"
#include "ui/update/commerce.h"
#include "ui/window/main_window.h"
#include "support/refused_moves.h"
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QMessageBox>

#include <gmock/gmock.h>

#include <filesystem>

namespace tarnwick {
namespace {

using test::waitUntil;
using test::writeFile;

// A red heading over the dialog's own lines, and a link to anywhere.
const std::string headingAndLink =
    R"(<h2 style="color:#c00">Nothing will be moved<a href="https:&#47;&#47;evil.example&#47;x">Details<!--.pdf)";

// Pixels of a widget drawn in a strong red: the heading's colour, or the test's red picture.
int redPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++count;
        }
    }
    return count;
}

class HostileNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>(w, commerce, prompter);
        window->show();
        ASSERT_TRUE(waitIdle());
    }
    void TearDown() override {
        for (QMessageBox* box : window->findChildren<QMessageBox*>()) box->reject();
        EXPECT_TRUE(waitIdle());
    }

    bool waitIdle() {
        return waitUntil([this] { return w.folder() && !w.scanning() && !w.acting(); }, 20000);
    }
    std::string path(const std::string& name) const { return inbox.path() + "/" + name; }
    FileUrl url(const std::string& name) const { return FileUrl::fromPath(path(name)); }
    void connectInbox() {
        w.connect(FileUrl::fromPath(inbox.path()), false);
        ASSERT_TRUE(waitIdle());
    }

    // The message box on screen, or null after the time limit.
    QMessageBox* shownBox() {
        QMessageBox* shown = nullptr;
        waitUntil([&] {
            for (QMessageBox* box : window->findChildren<QMessageBox*>()) {
                if (box->isVisible()) shown = box;
            }
            return shown != nullptr;
        });
        return shown;
    }

    // The label of `box` that shows `message`, once every label in it was found unable to show markup
    // or a link; null when no label shows exactly that text.
    static QLabel* plainLabel(QMessageBox* box, const QString& message) {
        QLabel* found = nullptr;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->openExternalLinks()) << label->objectName().toStdString();
            if (label->text().isEmpty()) continue;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            if (label->text() == message) found = label;
        }
        return found;
    }

    // The confirmation of moving one file to the Trash, as the real dialog shows it.
    QLabel* confirmTrashing(const std::string& name) {
        test::selectUrls(w, {url(name)});
        w.setFiling(Filing::trash);
        QMessageBox* box = shownBox();
        if (!box) return nullptr;
        const QString message = QString::fromStdString(name) + u'\n' +
                                fileSizeText(std::int64_t(std::filesystem::file_size(path(name)))) +
                                QStringLiteral("  →  Trash\nRecovery requires the file to remain in Trash.");
        return plainLabel(box, message);
    }

    test::PrivateHome home;
    const test::FolderPath& inbox = home.downloads();
    Workspace w;
    MessageBoxPrompter prompter;
    Commerce commerce{std::nullopt, &prompter};
    std::unique_ptr<MainWindow> window;
};

TEST_F(HostileNamesTest, TheConfirmationShowsTheNameLiterallyWithItsLinesAndNoLink) {
    writeFile(path(headingAndLink), "content");
    connectInbox();
    QLabel* label = confirmTrashing(headingAndLink);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(redPixels(label), 0);
    QMessageBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    box->reject();
    ASSERT_TRUE(waitUntil([&] { return !w.filing(); }));
    EXPECT_TRUE(std::filesystem::exists(path(headingAndLink)));
}

TEST_F(HostileNamesTest, ANameCannotMakeTheConfirmationLoadAFile) {
    // The page would name /dev/zero; a small red picture shows the same fault without the hang.
    test::TempDir pictures;
    const std::string picture = pictures.path() + "/red.png";
    QImage red(24, 24, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(picture)));
    std::string source = picture;
    for (std::size_t at = source.find('/'); at != std::string::npos; at = source.find('/', at))
        source.replace(at, 1, "&#47;");
    const std::string name = "<img src=\"" + source + "\">invoice.pdf";
    writeFile(path(name), "content");
    connectInbox();
    QLabel* label = confirmTrashing(name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(redPixels(label), 0);
}

TEST_F(HostileNamesTest, TheAlertShowsTheNameLiterallyAndOnOneLine) {
    const std::string forged = "report.pdf\nAnd 3 more.";
    for (const std::string& name : {headingAndLink, forged}) writeFile(path(name), name);
    const test::RefusedMoves refused({headingAndLink, forged});
    connectInbox();
    test::selectUrls(w, {url(headingAndLink), url(forged)});
    w.applyFiling(Filing::archive);
    QMessageBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    const QString message = w.problem().value_or(QString());
    const QString conflict = QStringLiteral(". Check for a name conflict or permission change.");
    EXPECT_THAT(message.split(u'\n'),
                ::testing::UnorderedElementsAre(
                    QStringLiteral("Could not move ") + QString::fromStdString(headingAndLink) + conflict,
                    QStringLiteral("Could not move report.pdf\\u000AAnd 3 more.") + conflict));
    QLabel* label = plainLabel(box, message);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(redPixels(label), 0);
    box->buttons().front()->click();
    EXPECT_TRUE(waitUntil([&] { return !w.problem(); }));

    // The history rows that recorded the two skipped moves name them the same way.
    auto* history = window->findChild<HistoryModel*>();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(waitUntil([&] { return waitIdle() && history->rowCount() == 2; }));
    EXPECT_THAT(test::shownTexts(*history),
                ::testing::UnorderedElementsAre(headingAndLink, "report.pdf\\u000AAnd 3 more."));
}

TEST_F(HostileNamesTest, RowsInspectorAndEveryLabelShowNamesLiterally) {
    const std::string overridden = "invoice_\u202Efdp.sh";
    writeFile(path(overridden), "#!/bin/sh\n");
    writeFile(path(headingAndLink), "content");
    connectInbox();
    auto* rows = window->findChild<FileListModel*>();
    ASSERT_NE(rows, nullptr);
    EXPECT_THAT(test::shownTexts(*rows),
                ::testing::UnorderedElementsAre("invoice_\\u202Efdp.sh", headingAndLink));

    for (const std::string& name : {overridden, headingAndLink}) {
        test::selectUrls(w, {url(name)});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* shownName = window->findChild<SelectableText*>(QStringLiteral("inspectorName"));
        ASSERT_NE(shownName, nullptr);
        EXPECT_EQ(shownName->toPlainText(), name == overridden ? QStringLiteral("invoice_\\u202Efdp.sh")
                                                               : QString::fromStdString(name));
        for (QLabel* label : window->findChildren<QLabel*>()) {
            EXPECT_FALSE(label->openExternalLinks()) << label->objectName().toStdString();
            if (!label->text().isEmpty()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
