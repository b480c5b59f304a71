// The folder chooser shows the workspace's message inside the dialog, as plain text above the files.
#include "ui/window/folder_chooser.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(FolderChooser, ShowsTheMessageAboveTheFilesAndThePromptOnTheButton) {
    FolderPanel panel;
    panel.startFolder = QDir::tempPath();
    panel.prompt = QStringLiteral("Use this folder");
    panel.message = QStringLiteral(
        "Choose Downloads or another folder to review. <b>Files</b> move only when you confirm.");
    const auto dialog = makeFolderDialog(nullptr, panel);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    auto* message = dialog->findChild<QLabel*>(QStringLiteral("folderChooserMessage"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), panel.message);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    const auto views = dialog->findChildren<QAbstractItemView*>();
    ASSERT_FALSE(views.isEmpty());
    for (QAbstractItemView* view : views) {
        if (!view->isVisible()) continue;
        EXPECT_LT(message->mapTo(dialog.get(), QPoint(0, 0)).y(),
                  view->mapTo(dialog.get(), QPoint(0, 0)).y());
    }
    bool promptShown = false;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        promptShown = promptShown || button->text() == panel.prompt;
    EXPECT_TRUE(promptShown);
    dialog->reject();
}

}  // namespace
}  // namespace tarnwick
