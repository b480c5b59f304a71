// SPDX-License-Identifier: GPL-3.0-or-later
// The window's suite runs widgets offscreen, in the C locale, at a fixed resolution, in the Fusion style,
// with the icon theme the app installs, inside one QApplication; HOME and the XDG folders point at a
// private temporary folder so that no test reads or writes the user's settings.
#include "support/temp_dir.h"
#include "ui/art/symbols.h"
#include "ui/translations.h"

#include <QApplication>
#include <QLocale>
#include <QStyleFactory>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs the binary without the suite's environment; it must never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    tarnwick::test::TempDir home;
    tarnwick::test::ScopedHome scopedHome(home.path());
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The English texts with their plural forms, as the app shows them.
    tarnwick::installTranslations(app, QLocale::c());
    tarnwick::installIconTheme();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
