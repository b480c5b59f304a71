// The provenance inspector: what it shows for one file, its instructions, and long addresses.
#include "ui/display_text.h"
#include "ui/provenance_inspector.h"
#include "ui/view_state.h"
#include "ui_fixture.h"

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
        inspector.resize(230, 700);
        inspector.show();
    }

    // The details' children, top to bottom, by object name (unnamed ones by class).
    std::vector<std::string> detailParts() {
        std::vector<std::string> parts;
        QWidget* details = inspector.findChild<QScrollArea*>("inspectorDetails")->widget();
        if (!details) return parts;
        QLayout* layout = details->layout();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* child = layout->itemAt(i)->widget();
            if (!child) continue;
            const QString name = child->objectName();
            parts.push_back(name.isEmpty() ? child->metaObject()->className() : name.toStdString());
        }
        return parts;
    }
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
        return inspector.findChild<QStackedWidget*>()->currentWidget() ==
               static_cast<QWidget*>(inspector.findChild<QScrollArea*>("inspectorDetails"));
    }

    test::LiveWorkspace live;
    Workspace w;
    ViewState view;
    ProvenanceInspector inspector{w, view};
};

TEST_F(InspectorTest, ShowsOneFilesSourcesArrivalAndContentTwin) {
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
    w.setSelection({urlOf("twin-a.pdf")});
    ASSERT_TRUE(detailsShown());
    EXPECT_THAT(links(), ElementsAre("https://example.com/first.pdf", "https://referrer.example.org/page"));
    EXPECT_THAT(detailParts(),
                ElementsAre("tarnwick::FileGlyph", "inspectorName", "inspectorKind", "tarnwick::FillRect",
                            "tarnwick::Micro", "inspectorSource", "inspectorSource", "tarnwick::Micro",
                            "inspectorArrival", "tarnwick::FillRect", "inspectorMatching", "QLabel",
                            "tarnwick::FillRect", "inspectorReveal"));
    EXPECT_EQ(inspector.findChild<QLabel*>("inspectorArrival")->text(), dateText(Instant{700000000}));
    EXPECT_EQ(inspector.findChild<QPushButton*>("inspectorReveal")->text(), "Show in File Manager");
    auto* name = inspector.findChild<SelectableText*>("inspectorName");
    EXPECT_EQ(name->toPlainText(), "twin-a.pdf");
    EXPECT_TRUE(name->textInteractionFlags() & Qt::TextSelectableByMouse);

    w.setSelection({urlOf("alone.png")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_THAT(detailParts(),
                ElementsAre("tarnwick::FileGlyph", "inspectorName", "inspectorKind", "tarnwick::FillRect",
                            "tarnwick::Micro", "inspectorUnknown", "tarnwick::Micro", "inspectorArrival",
                            "tarnwick::FillRect", "inspectorReveal"));
    EXPECT_EQ(inspector.findChild<QLabel*>("inspectorKind")->text(), "Images");
    EXPECT_EQ(inspector.findChild<QLabel*>("inspectorUnknown")->text(), "Unknown");
    EXPECT_THAT(links(), ElementsAre());
}

TEST_F(InspectorTest, SaysWhatToSelectOtherwise) {
    w.applyEntries(makeEntries({{"a.txt", 2}, {"b.txt", 1}}));
    EXPECT_FALSE(detailsShown());
    EXPECT_EQ(instruction(), "Select a file in the list to see where it came from.");
    w.setSelection({urlOf("a.txt"), urlOf("b.txt")});
    EXPECT_EQ(instruction(), "Multiple files selected. Select one to inspect its recorded source.");
    // One selected URL whose file is no longer among the rows.
    w.setSelection({urlOf("gone.txt")});
    EXPECT_FALSE(detailsShown());
    EXPECT_EQ(instruction(), "Select a file in the list to see where it came from.");
    w.setSelection({urlOf("b.txt")});
    EXPECT_TRUE(detailsShown());
}

TEST(SourceLink, ItsTooltipShowsTheAddressLiterally) {
    // Entities and tags are legal in an address's path; a tooltip would read them as markup.
    for (const QString& text : {QStringLiteral("https://x.example/a&lt;b&gt;&amp;c"),
                               QStringLiteral("https://x.example/<b>bold</b>"),
                               QStringLiteral("https://x.example/plain")}) {
        SourceLink link(text, QUrl(text));
        const QString tip = link.toolTip();
        // What QToolTip does with the text.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip)) {
            shown.setHtml(tip);
        } else {
            shown.setPlainText(tip);
        }
        EXPECT_EQ(shown.toPlainText(), text);
    }
}

TEST(ElideAddressLines, KeepsShortTextAndShortensLongTextInItsMiddle) {
    QFont font;
    font.setPixelSize(11);
    const QString shortText = QStringLiteral("https://example.com/a");
    EXPECT_EQ(elideAddressLines(shortText, font, 200, 3), shortText);

    const QString longText =
        QStringLiteral("https://downloads.example.com/") + QString(400, u'x') + QStringLiteral("/end.zip");
    const QString shown = elideAddressLines(longText, font, 200, 3);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("https://downloads.example.com/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/end.zip"))) << shown.toStdString();
    EXPECT_EQ(shown.count(QChar(0x2026)), 1);
    // Three lines when wrapped anywhere at that width, and as full as three lines allow.
    const auto lines = [&](const QString& text) {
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

}  // namespace
}  // namespace tarnwick
