// SPDX-License-Identifier: GPL-3.0-or-later
// The app speaks the user's language where it has a translation, Qt's own texts included; English keeps
// its texts and plural forms in every locale; a right-to-left language turns the layout round.
#include "ui/translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Switches the application's language for one test and back to the suite's English.
class Language {
public:
    explicit Language(const char* name) {
        removeTranslations(*qApp);
        found_ = installTranslations(*qApp, QLocale(QString::fromLatin1(name)));
    }
    ~Language() {
        removeTranslations(*qApp);
        installTranslations(*qApp, QLocale::c());
    }
    bool found() const { return found_; }

private:
    bool found_ = false;
};

QString text(const char* context, const char* source, int n = -1) {
    return QCoreApplication::translate(context, source, nullptr, n);
}

QString cancelButtonText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

TEST(Translations, GermanForTheAppAndForQtsOwnTexts) {
    Language german("de_DE");
    EXPECT_TRUE(german.found());
    EXPECT_EQ(text("MainWindow", "&File"), "&Datei");
    EXPECT_EQ(text("Sidebar", "%n groups", 1), "1 Gruppe");
    EXPECT_EQ(text("Sidebar", "%n groups", 3), "3 Gruppen");
    EXPECT_EQ(text("HeroBand", "%Ln files", 1), "1 Datei");
    EXPECT_EQ(cancelButtonText(), "Abbrechen");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST(Translations, EnglishKeepsItsTextsAndPluralsInEveryLocale) {
    // The suite's own English, a language without a translation of the app, and English itself.
    for (const char* locale : {"C", "fr_FR", "en_GB"}) {
        SCOPED_TRACE(locale);
        Language language(locale);
        EXPECT_EQ(language.found(), std::string(locale) != "fr_FR");
        EXPECT_EQ(text("Sidebar", "%n groups", 1), "1 group");
        EXPECT_EQ(text("Sidebar", "%n groups", 2), "2 groups");
        EXPECT_EQ(text("HeroBand", "Review %n duplicate groups", 1), "Review 1 duplicate group");
        // In English a count of files stays plural, as the window has always said it.
        EXPECT_EQ(text("HeroBand", "%n files", 1), "1 files");
        EXPECT_EQ(text("HistoryModel", "Undo the whole action (%Ln files)", 1), "Undo the whole action (1 file)");
    }
    Language french("fr_FR");
    EXPECT_EQ(cancelButtonText(), "Annuler");
    EXPECT_EQ(text("MainWindow", "&File"), "&File");
}

TEST(Translations, ARightToLeftLanguageMirrorsTheLayout) {
    {
        Language hebrew("he_IL");
        EXPECT_FALSE(hebrew.found());
        EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QWidget widget;
        EXPECT_EQ(widget.layoutDirection(), Qt::RightToLeft);
    }
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

}  // namespace
}  // namespace tarnwick
