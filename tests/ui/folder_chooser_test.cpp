// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser is the desktop's own where it has one, with the prompt on its accept button; the
// window shows the panel's message, as plain text, exactly while the chooser is open.
#include "ui/window/folder_chooser.h"
#include "ui/window/main_view.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarnwick::test {
namespace {

FolderPanel samplePanel() {
    FolderPanel panel;
    panel.startFolder = QDir::tempPath();
    panel.prompt = QStringLiteral("Use this folder");
    panel.message = QStringLiteral(
        "Choose Downloads or another folder to review. <b>Files</b> move only when you confirm.");
    return panel;
}

TEST(FolderChooser, LetsTheDesktopsChooserServeWithThePromptOnTheButton) {
    const FolderPanel panel = samplePanel();
    const auto dialog = makeFolderDialog(nullptr, panel);
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(panel.startFolder).canonicalPath());
    EXPECT_EQ(dialog->windowTitle(), panel.message);
    // Without a desktop chooser (here), Qt's own serves, with the same prompt.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    bool promptShown = false;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        promptShown = promptShown || button->text() == panel.prompt;
    EXPECT_TRUE(promptShown);
    dialog->reject();
}

using FolderChooserWindow = WindowTest;

TEST_F(FolderChooserWindow, TheWindowShowsTheMessageWhileTheChooserIsOpen) {
    const FolderPanel panel = samplePanel();
    QLabel* message = window->view()->chooserMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->isVisible());
    bool seen = false;
    QTimer::singleShot(0, [&] {
        seen = QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000) && message->isVisible() && message->text() == panel.message &&
               message->textFormat() == Qt::PlainText;
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) chooser->reject();
    });
    EXPECT_EQ(window->view()->chooseFolder(panel), std::nullopt);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(message->isVisible());
}

}  // namespace
}  // namespace tarnwick::test
