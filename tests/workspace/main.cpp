// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace suite draws the sample picture and runs Qt event loops, so it runs inside a
// QGuiApplication (offscreen in tests).
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs the binary without the suite's environment; it must never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
