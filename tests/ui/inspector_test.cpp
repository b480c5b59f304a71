// SPDX-License-Identifier: GPL-3.0-or-later
// The provenance inspector: what it shows for one file, its instructions, and long addresses.
#include "ui/art/file_glyph.h"
#include "ui/files/provenance_inspector.h"
#include "ui/palette.h"
#include "ui/view_state.h"
#include "ui/widgets/symbol_label.h"
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace tarnwick {
namespace {

using test::EntrySpec;
using test::makeEntries;
using test::urlOf;
using ::testing::ElementsAre;

class InspectorTest : public ::testing::Test {
protected:
    InspectorTest() {
        // Every test starts from a shown panel 230 by 700 pixels; the last test shrinks it to a
        // short height to check that the details scroll.
        inspector.resize(230, 700);
        inspector.show();
    }

    // What the user reads in the details, top to bottom: each part's text, "[glyph]" for the file's
    // picture and "—" for a divider.
    std::vector<std::string> detailTexts() {
        std::vector<std::string> texts;
        // With no widget set in the scroll area, the list comes back empty instead of reading a
        // layout.
        QWidget* details = inspector.findChild<QScrollArea*>("inspectorDetails")->widget();
        if (!details) return texts;
        QLayout* layout = details->layout();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* part = layout->itemAt(i)->widget();
            if (!part) continue;
            // The first cast that matches decides the text. So the QLabel branch only sees labels
            // that are not a glyph, divider, selectable text or button, and the last branch only
            // sees composite rows.
            if (qobject_cast<FileGlyph*>(part)) {
                texts.push_back("[glyph]");
            } else if (qobject_cast<FillRect*>(part)) {
                texts.push_back("—");
            } else if (auto* text = qobject_cast<SelectableText*>(part)) {
                texts.push_back(text->toPlainText().toStdString());
            } else if (auto* button = qobject_cast<QAbstractButton*>(part)) {
                texts.push_back(button->text().toStdString());
            } else if (auto* label = qobject_cast<QLabel*>(part)) {
                texts.push_back(label->text().toStdString());
            } else {
                QStringList inner;  // a row of an icon and a text
                // Only labels with text are joined, so an icon-only label adds no stray space; the
                // pieces join with single spaces in child order.
                for (QLabel* label : part->findChildren<QLabel*>())
                    if (!label->text().isEmpty()) inner << label->text();
                texts.push_back(inner.join(u' ').toStdString());
            }
        }
        return texts;
    }
    // Lists the text of every SourceLink under the panel, skipping one whose parent has the
    // _q_deleting property set. This keeps links of a previously shown file that still await
    // deletion out of the count.
    std::vector<std::string> links() {
        std::vector<std::string> texts;
        for (auto* link : inspector.findChildren<SourceLink*>()) {
            if (!link->parent()->property("_q_deleting").toBool())
                texts.push_back(link->text().toStdString());
        }
        return texts;
    }
    QString instruction() { return inspector.findChild<QLabel*>("inspectorInstruction")->text(); }
    bool detailsShown() {
        // Visibility is judged relative to the panel, so the answer reflects the scroll area's own
        // state.
        return inspector.findChild<QScrollArea*>("inspectorDetails")->isVisibleTo(&inspector);
    }

    test::ScopedLocaleAndZone clock;
    test::PrivateHome home;
    Workspace w;
    ViewState view;
    // Declared after w and view, so it is built after them and destroyed before them; the
    // inspector takes both at construction.
    ProvenanceInspector inspector{w, view};
};

TEST_F(InspectorTest, ShowsOneFilesSourcesArrivalAndContentTwin) {
    // The two pdf entries agree in their third and last fields (10 and "D"), which the inspector
    // reports as matching content. alone.png has no partner, so it gets neither that section nor a
    // second divider.
    w.applyEntries(makeEntries({
        {"twin-a.pdf",
         700000000,
         10,
         Kind::documents,
         {"https://example.com/first.pdf", "not a url", "https://referrer.example.org/page"},
         "D"},
        {"twin-b.pdf", 600000000, 10, Kind::documents, {}, "D"},
        {"alone.png", 500000000, 10, Kind::images, {}},
    }));
    // Selecting exactly one listed URL is what brings up the details.
    test::selectUrls(w, {urlOf("twin-a.pdf")});
    ASSERT_TRUE(detailsShown());
    // "not a url" is dropped from the links, while the two valid addresses keep their recorded
    // order.
    EXPECT_THAT(links(), ElementsAre("https://example.com/first.pdf", "https://referrer.example.org/page"));
    EXPECT_THAT(detailTexts(),
                ElementsAre("[glyph]", "twin-a.pdf", "Documents", "—", "RECORDED SOURCE",
                            "https://example.com/first.pdf", "https://referrer.example.org/page", "ADDED",
                            "8 Mar 2023 20:26", "—", "Matching content",
                            "Another file has the same size and full SHA-256 hash. Review both copies before "
                            "filing."));
    EXPECT_EQ(inspector.findChild<QPushButton*>("inspectorReveal")->text(), "Show in File Manager");
    auto* name = inspector.findChild<SelectableText*>("inspectorName");
    EXPECT_EQ(name->toPlainText(), "twin-a.pdf");
    // The name can be selected with the mouse, so it can be copied.
    EXPECT_TRUE(name->textInteractionFlags() & Qt::TextSelectableByMouse);

    test::selectUrls(w, {urlOf("alone.png")});
    // The previous file's widgets go by deferred deletion; flushing those events keeps them out of
    // the layout that detailTexts walks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no recorded source the section still shows, reading "Unknown", and no matching-content
    // section follows.
    EXPECT_THAT(detailTexts(), ElementsAre("[glyph]", "alone.png", "Images", "—", "RECORDED SOURCE",
                                           "Unknown", "ADDED", "5 Nov 2016 00:53"));
    EXPECT_THAT(links(), ElementsAre());
}

TEST_F(InspectorTest, SaysWhatToSelectOtherwise) {
    w.applyEntries(makeEntries({{"a.txt", 2}, {"b.txt", 1}}));
    // Rows exist but nothing is selected, so only the instruction shows.
    EXPECT_FALSE(detailsShown());
    EXPECT_EQ(instruction(), "Select a file in the list to see where it came from.");
    test::selectUrls(w, {urlOf("a.txt"), urlOf("b.txt")});
    // Two selected files get their own instruction instead of details.
    EXPECT_EQ(instruction(), "Multiple files selected. Select one to inspect its recorded source.");
    // One selected URL whose file is no longer among the rows.
    test::selectUrls(w, {urlOf("gone.txt")});
    EXPECT_FALSE(detailsShown());
    EXPECT_EQ(instruction(), "Select a file in the list to see where it came from.");
    test::selectUrls(w, {urlOf("b.txt")});
    // A single selection of a listed file brings the details back.
    EXPECT_TRUE(detailsShown());
}

TEST(SourceLink, ItsTooltipShowsTheAddressLiterally) {
    // Entities and tags are legal in an address's path; a tooltip would read them as markup.
    for (const QString& text :
         {QStringLiteral("https://x.example/a&lt;b&gt;&amp;c"),
          QStringLiteral("https://x.example/<b>bold</b>"), QStringLiteral("https://x.example/plain")}) {
        // Each address serves as both the link's text and its target.
        SourceLink link(text, QUrl(text));
        const QString tip = link.toolTip();
        // What QToolTip does with the text.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip)) {
            shown.setHtml(tip);
        } else {
            shown.setPlainText(tip);
        }
        // Whichever way the tooltip is read, what the user sees must equal the address character
        // for character.
        EXPECT_EQ(shown.toPlainText(), text);
    }
}

TEST(ElideAddressLines, KeepsShortTextAndShortensLongTextInItsMiddle) {
    QFont font;
    font.setPixelSize(11);
    const QString shortText = QStringLiteral("https://example.com/a");
    // The short address fits within three lines of 200 pixels and comes back unchanged.
    EXPECT_EQ(elideAddressLines(shortText, font, 200, 3), shortText);

    // 30 characters of prefix, 400 x's and the 8-character "/end.zip" make 438 characters, far
    // more than three 200-pixel lines at 11 pixels hold.
    const QString longText =
        QStringLiteral("https://downloads.example.com/") + QString(400, u'x') + QStringLiteral("/end.zip");
    const QString shown = elideAddressLines(longText, font, 200, 3);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("https://downloads.example.com/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/end.zip"))) << shown.toStdString();
    // Exactly one U+2026 ellipsis: the text is cut in one place, between the kept start and the
    // kept end.
    EXPECT_EQ(shown.count(QChar(0x2026)), 1);
    // Three lines when wrapped anywhere at that width, and as full as three lines allow.
    const auto lines = [&](const QString& text) {
        // Counts the lines QTextLayout makes with the same font and 200-pixel width, wrapping
        // anywhere: the measure the elided text must meet.
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int n = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(200);
            ++n;
        }
        layout.endLayout();
        return n;
    };
    EXPECT_EQ(lines(shown), 3);
    EXPECT_GT(shown.size(), 60);
}

// In a window of the default size the panel is short: the details scroll, the title stays on one line
// and the reveal button stays in view below them.
TEST_F(InspectorTest, TheRevealButtonStaysInViewAndTheTitleOnOneLine) {
    // The 200-letter address makes the sources long enough that, at 420 pixels tall, the details
    // must scroll.
    w.applyEntries(makeEntries({
        {"twin-a.pdf",
         700000000,
         10,
         Kind::documents,
         {"https://example.com/" + std::string(200, 'a') + ".pdf", "https://referrer.example.org/page"},
         "D"},
        {"twin-b.pdf", 600000000, 10, Kind::documents, {}, "D"},
    }));
    inspector.resize(Palette::inspectorWidth, 420);
    test::selectUrls(w, {urlOf("twin-a.pdf")});
    // Pending layout and resize events run first, so the geometry checked below is final.
    QCoreApplication::processEvents();
    auto* reveal = inspector.findChild<QPushButton*>("inspectorReveal");
    ASSERT_TRUE(reveal);
    EXPECT_TRUE(reveal->isVisible());
    // The button's rectangle, mapped into panel coordinates, must lie wholly inside the panel.
    const QRect shown(reveal->mapTo(&inspector, QPoint(0, 0)), reveal->size());
    EXPECT_TRUE(inspector.rect().contains(shown)) << shown.y() << "+" << shown.height();
    for (QLabel* label : inspector.findChildren<QLabel*>()) {
        if (label->text() != "File Provenance Inspector") continue;
        // At most one line of the title's font plus 2 pixels tall, and at least as wide as the
        // whole title, so it is neither wrapped nor cut.
        EXPECT_LE(label->height(), QFontMetrics(label->font()).height() + 2);
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
    }
}

}  // namespace
}  // namespace tarnwick
