// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/sidebar.h"

#include "ui/art/brand.h"
#include "ui/art/micro.h"
#include "ui/palette.h"
#include "ui/text_style.h"
#include "ui/widgets/plain_button.h"
#include "ui/widgets/symbol_label.h"
#include "ui/window/section_labels.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// White with the given opacity on the 0–1 scale. For example, white(0.5) is half-transparent white
// over the dark sidebar.
QColor white(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The rounded, faintly lighter card that says the sample is showing.
class SampleCard : public QWidget {
public:
    // A heading with a symbol above a hint that wraps, both in white, inset by the card's padding.
    explicit SampleCard(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sampleCard"));
        auto* layout = new QVBoxLayout(this);
        const int pad = Palette::sampleCardPadding;
        layout->setContentsMargins(pad, pad, pad, pad);
        layout->setSpacing(Palette::sampleCardSpacing);
        layout->addWidget(new SymbolLabel(
            QStringLiteral("square.on.square.dashed"), QCoreApplication::translate("Sidebar", "Sample workspace"),
            styledFont(TextStyle::caption, QFont::DemiBold), Qt::white, Palette::captionSymbolSize, this));
        auto* hint = new QLabel(QCoreApplication::translate("Sidebar", "Try filing these files, or connect your own folder."), this);
        hint->setTextFormat(Qt::PlainText);
        hint->setWordWrap(true);
        hint->setFont(styledFont(TextStyle::caption));
        setTextColor(hint, white(Palette::sampleCardTextOpacity));
        layout->addWidget(hint);
    }

protected:
    // Paints only the rounded translucent fill; the child labels draw their text on top. Over the
    // sidebar's dark colour, the translucent white reads as a lighter card.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), Palette::sampleCardRadius, Palette::sampleCardRadius);
        painter.fillPath(card, white(Palette::sampleCardFillOpacity));
    }
};

// The shared look for the section rows, the folder button and the settings button: white text, and
// a focus ring meant for a dark background.
PlainButton* sidebarButton(const QString& symbol, const QString& title, QWidget* parent) {
    auto* button = new PlainButton(symbol, title, parent);
    button->setFont(systemFont(Palette::sidebarFontSize, QFont::Medium));
    button->setColor(Qt::white);
    button->setFocusColor(Palette::focusRingOnDark());
    return button;
}

}  // namespace

// Lays out, from top to bottom: brand, caption, one row per section, a stretch, the sample card,
// the folder button, a divider and the settings button. It then connects to the workspace and
// calls each show method once, so the rows start in step with its state.
Sidebar::Sidebar(Workspace& w, QWidget* parent) : QWidget(parent), w_(w) {
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(Palette::sidebarWidth);
    setFont(systemFont(Palette::sidebarFontSize, QFont::Medium));
    setTextColor(this, Qt::white);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Palette::sidebarPaddingH, Palette::sidebarPaddingTop, Palette::sidebarPaddingH,
                               Palette::sidebarPaddingBottom);
    layout->setSpacing(0);

    auto* brandRow = new QHBoxLayout;
    brandRow->setSpacing(Palette::brandSpacing);
    brandRow->addWidget(new Brand(Palette::brandSize, this), 0, Qt::AlignVCenter);
    auto* name = new QLabel(QStringLiteral("Tarnwick"), this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(systemFont(Palette::brandNameFontSize, QFont::DemiBold));
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    brandRow->addWidget(name, 0, Qt::AlignVCenter);
    brandRow->addStretch();
    layout->addLayout(brandRow);
    layout->addSpacing(Palette::brandBelow);

    auto* caption = new Micro(QCoreApplication::translate("Sidebar", "Workspace"), this);
    caption->setColor(white(Palette::sidebarCaptionOpacity));
    caption->setContentsMargins(Palette::sidebarCaptionInset, 0, 0, 0);
    layout->addWidget(caption);
    layout->addSpacing(Palette::sidebarCaptionBelow);

    // The order of allSections sets the row order. The object name is built from the translated
    // title, so it depends on the language.
    for (Section section : allSections) {
        PlainButton* row = sidebarButton(sectionSymbol(section), sectionTitle(section), this);
        row->setObjectName(QStringLiteral("section-") + sectionTitle(section));
        row->setPadding(QMargins(Palette::sectionRowPadding, 0, Palette::sectionRowPadding, 0));
        row->setSpacing(Palette::sectionRowSpacing);
        row->setSymbolFrame(Palette::sectionSymbolFrame);
        row->setFixedHeight(Palette::sectionRowHeight);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setTrailingFont(styledFont(TextStyle::caption));
        row->setTrailingColor(white(Palette::sectionCountOpacity));
        // One checked row among the four marks the shown section for assistive technologies (they
        // present the rows as radio buttons whose action chooses the section); the fill shows it on
        // screen. The check mark only ever follows the workspace's section.
        row->setCheckable(true);
        // Auto-exclusive among the checkable sibling rows, so checking one unchecks the others.
        row->setAutoExclusive(true);
        // A click only asks the workspace; the highlight and the check mark change when
        // sectionChanged comes back through showSection.
        connect(row, &PlainButton::clicked, this, [this, section] { w_.setSection(section); });
        // Kept by section so showSection can walk every row and showDuplicateCount can find the
        // duplicates row.
        rows_[section] = row;
        layout->addWidget(row);
        layout->addSpacing(Palette::sectionRowBelow);
    }

    // The stretch pushes the sample card and the two buttons to the bottom of the sidebar.
    layout->addStretch();

    sampleCard_ = new SampleCard(this);
    layout->addWidget(sampleCard_);
    layout->addSpacing(Palette::sampleCardBelow);

    const int pad = Palette::sidebarButtonPadding;
    // No text yet; showFolderState chooses between "Connect" and "Change".
    folderButton_ = sidebarButton(QStringLiteral("folder.badge.plus"), QString(), this);
    folderButton_->setObjectName(QStringLiteral("folderButton"));
    folderButton_->setPadding(QMargins(pad, pad, pad, pad));
    connect(folderButton_, &PlainButton::clicked, &w_, &Workspace::chooseFolder);
    layout->addWidget(folderButton_, 0, Qt::AlignLeft);

    layout->addSpacing(Palette::sidebarSeparatorPadding);
    layout->addWidget(horizontalDivider(white(Palette::sidebarSeparatorOpacity), this));
    layout->addSpacing(Palette::sidebarSeparatorPadding);

    settingsButton_ = sidebarButton(QStringLiteral("gearshape"), QCoreApplication::translate("Sidebar", "Settings"), this);
    settingsButton_->setObjectName(QStringLiteral("settingsButton"));
    settingsButton_->setPadding(QMargins(pad, pad, pad, pad));
    connect(settingsButton_, &PlainButton::clicked, this, [this] { w_.setSettings(true); });
    layout->addWidget(settingsButton_, 0, Qt::AlignLeft);

    connect(&w_, &Workspace::sectionChanged, this, &Sidebar::showSection);
    connect(&w_, &Workspace::rowsChanged, this, &Sidebar::showDuplicateCount);
    connect(&w_, &Workspace::sampleChanged, this, &Sidebar::showFolderState);
    connect(&w_, &Workspace::actingChanged, this, &Sidebar::showFolderState);
    showSection();
    showDuplicateCount();
    showFolderState();
}

// Exactly one row, the workspace's section, gets the translucent fill and the check. Every other
// row is cleared to transparent and unchecked.
void Sidebar::showSection() {
    for (const auto& [section, row] : rows_) {
        const bool chosen = section == w_.section();
        row->setHighlight(chosen ? white(Palette::sectionRowSelectedOpacity) : QColor(Qt::transparent),
                          Palette::sectionRowRadius);
        row->setChecked(chosen);
    }
}

void Sidebar::showDuplicateCount() {
    // Counts groups of duplicates, not files. With three sets, the row shows "3" and its
    // description is the translated plural "3 groups".
    const auto groups = w_.duplicateSets().size();
    // Plain digits: the count is a small number of groups, shown without grouping separators.
    PlainButton* row = rows_.at(Section::duplicates);
    // With no groups, the text is empty, so the row shows no count at all.
    row->setTrailingText(groups == 0 ? QString() : QString::number(groups));
    // The painted count, for those who cannot see it.
    row->setAccessibleDescription(
        groups == 0 ? QString() : QCoreApplication::translate("Sidebar", "%n groups", nullptr, int(groups)));
}

void Sidebar::showFolderState() {
    // The card shows only while the sample is showing. The same flag picks the button's wording,
    // and the button is disabled while the workspace is acting.
    sampleCard_->setVisible(w_.sample());
    folderButton_->setText(w_.sample() ? QCoreApplication::translate("Sidebar", "Connect folder…")
                                       : QCoreApplication::translate("Sidebar", "Change folder…"));
    folderButton_->setEnabled(!w_.acting());
}

// Fills the whole widget with the sidebar colour; the children paint over it.
void Sidebar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Palette::sidebarColor());
}

}  // namespace tarnwick
