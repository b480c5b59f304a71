// SPDX-License-Identifier: GPL-3.0-or-later
// The app speaks the user's language where it has a translation, Qt's own texts included; English keeps
// its texts and plural forms in every locale; a right-to-left language turns the layout round.
#include "ui/translations.h"

#include "library/library_text.h"
#include "ui/display_text.h"
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/files/filing_confirmation.h"
#include "ui/files/provenance_inspector.h"
#include "ui/widgets/plain_choice.h"
#include "ui/window/main_view.h"
#include "workspace/age_filter.h"
#include "workspace/workspace.h"

#include "support/entries.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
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

ActionReport report(Filing filing, int files) {
    ActionReport report;
    report.filing = filing;
    report.files = files;
    return report;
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

// The texts built from parts (a count, a name, a filter's tail) come out as whole German sentences.
TEST(Translations, GermanForTheConfirmationTheStatusAndTheMessages) {
    Language german("de_DE");
    FilingChoice choice;
    choice.filing = Filing::trash;
    choice.chosen = test::makeEntries({{"a"}, {"b"}, {"c"}, {"d"}});
    const Prompt prompt = filingPrompt(choice, FileUrl::fromPath("/home/u/Downloads"));
    EXPECT_EQ(prompt.title, "In den Papierkorb verschieben");
    EXPECT_EQ(prompt.buttons, (QStringList{"In den Papierkorb verschieben · 4 ausgewählt", "Abbrechen"}));
    const QStringList lines = prompt.text.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "a, b, c und weitere");
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  →  Papierkorb"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "Zum Wiederherstellen muss die Datei im Papierkorb bleiben.");

    choice.filing = Filing::archive;
    for (const char* name : {"a", "b", "c", "d", "e"})
        choice.renamed.emplace_back(test::urlOf(name), QString::fromLatin1(name) + QStringLiteral(" (1)"));
    EXPECT_EQ(keptBothLines(choice).split(u'\n'),
              (QStringList{"a wird als a (1) archiviert", "b wird als b (1) archiviert",
                           "c wird als c (1) archiviert", "Und 2 weitere unter neuen Namen."}));

    EXPECT_EQ(ageFilterTitle(AgeFilter::week), "Älter als eine Woche");
    EXPECT_EQ(FileArea::emptyCaption(false, false, AgeFilter::threeMonths),
              "Keine Datei hier ist älter als 3 Monate.");
    EXPECT_EQ(Workspace::upToDateText(), "Aktuell");
    EXPECT_EQ(actionNoticeText(report(Filing::archive, 1)), "1 Datei archiviert");
    EXPECT_EQ(actionNoticeText(report(Filing::file, 3)), "3 Dateien nach Typ abgelegt");
    EXPECT_EQ(FileListModel::headerText(2, 3), "Gruppe 2 · 3 identische Datenströme");
    EXPECT_EQ(kindTitle(Kind::images), "Bilder");
    EXPECT_EQ(moveStateTitle("needs review"), "Zu prüfen");
    EXPECT_EQ(libraryText(QT_TRANSLATE_NOOP("Library", "Could not move %1 to the Trash"), "a.txt"),
              "a.txt konnte nicht in den Papierkorb verschoben werden");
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
        EXPECT_EQ(actionNoticeText(report(Filing::trash, 1)), "1 file moved to the Trash");
        EXPECT_EQ(actionNoticeText(report(Filing::trash, 2)), "2 files moved to the Trash");
        EXPECT_EQ(Workspace::upToDateText(), "Up to date");
        EXPECT_EQ(moveStateTitle("check Trash"), "Check Trash");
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
        // The confirmation's destination stays one left-to-right run inside the right-to-left line.
        const QString message =
            filingMessage(test::makeEntries({{"a"}}), Filing::file, FileUrl::fromPath("/home/u/Downloads"));
        EXPECT_TRUE(message.contains(QStringLiteral("→  \u2068Downloads/Filed/<file type>\u2069\n")))
            << message.toStdString();
    }
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

// The columns that hold something painted: where a widget drew on its transparent background.
std::pair<int, int> inkColumns(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// The painted parts turn round with the layout: the age filter's chevron leads, and the inspector's
// address and name line up with the right edge.
TEST(Translations, PaintedPartsMirrorRightToLeft) {
    PlainChoice choice(Qt::black);
    choice.addItem(QStringLiteral("Any age"));
    choice.resize(choice.sizeHint().width() + 40, choice.sizeHint().height());
    SourceLink link(QStringLiteral("example.org"), QUrl(QStringLiteral("https://example.org")));
    link.resize(200, link.heightForWidth(200));
    const auto leftToRight = std::pair{inkColumns(choice), inkColumns(link)};
    choice.setLayoutDirection(Qt::RightToLeft);
    link.setLayoutDirection(Qt::RightToLeft);
    const auto rightToLeft = std::pair{inkColumns(choice), inkColumns(link)};

    // Left to right the chevron is the last thing painted; mirrored it is the first, as far from the
    // left edge as it was from the right.
    const auto [ltrChoiceFirst, ltrChoiceLast] = leftToRight.first;
    const auto [rtlChoiceFirst, rtlChoiceLast] = rightToLeft.first;
    EXPECT_NEAR(rtlChoiceFirst, choice.width() - 1 - ltrChoiceLast, 1);
    // The text starts at the right padding as it started at the left.
    EXPECT_NEAR(rtlChoiceLast, choice.width() - 1 - ltrChoiceFirst, 2);
    // The address: at the left edge, then at the right.
    EXPECT_LT(leftToRight.second.first, 3);
    EXPECT_GT(leftToRight.second.second, 20);
    EXPECT_LT(leftToRight.second.second, 150);
    EXPECT_GT(rightToLeft.second.first, 50);
    EXPECT_GT(rightToLeft.second.second, link.width() - 4);

    SelectableText name(QStringLiteral("report.pdf"));
    EXPECT_EQ(name.document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft | Qt::AlignAbsolute);
    name.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(name.document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight | Qt::AlignAbsolute);
}

}  // namespace
}  // namespace tarnwick
