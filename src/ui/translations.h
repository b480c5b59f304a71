// SPDX-License-Identifier: GPL-3.0-or-later
// The languages the window speaks: Qt's own texts (dialogs, menus, the file chooser) and the app's,
// in the user's language where a translation exists, and the layout's direction for that language.
#pragma once

#include <QLocale>

class QCoreApplication;

namespace tarnwick {

// Installs the translators for `locale` on the application (and keeps them there): the English plural
// forms first, so that a language without a translation still reads "1 file" and "2 files", then Qt's
// qtbase translation and the app's own for the locale. Sets the layout direction of a QGuiApplication to
// the locale's text direction. Returns whether the app's own translation for the locale's language was
// found (English counts as found).
bool installTranslations(QCoreApplication& app, const QLocale& locale = QLocale());
// Takes back every translator installTranslations installed (tests switch languages with it).
void removeTranslations(QCoreApplication& app);

}  // namespace tarnwick
