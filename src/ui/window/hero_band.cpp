// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/hero_band.h"

#include "ui/art/micro.h"
#include "ui/art/shelf_art.h"
#include "ui/display_text.h"
#include "ui/palette.h"
#include "ui/rules/rule_texts.h"
#include "ui/text_style.h"
#include "ui/widgets/plain_button.h"
#include "ui/widgets/symbol_label.h"
#include "ui/window/section_labels.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace tarnwick {

QString heroTitleText(const Workspace& w) {
    return w.section() == Section::inbox ? QCoreApplication::translate("HeroBand", "Download inbox") : sectionTitle(w.section());
}

namespace {

const QString separator = QStringLiteral("  ·  ");

// In English both stay plural whatever the count ("1 files"); other languages say it their way. The
// file count of a folder is grouped as the locale groups numbers, the duplicates' counts are not.
QString filesText(int files) {
    return QCoreApplication::translate("HeroBand", "%Ln files", nullptr, files);
}

QString duplicateFilesText(int files) {
    return QCoreApplication::translate("HeroBand", "%n files", nullptr, files);
}

QString matchingGroupsText(int groups) {
    return QCoreApplication::translate("HeroBand", "%n matching groups", nullptr, groups);
}

}  // namespace

QString heroSubtitleText(const Workspace& w) {
    // Until verification ends no group is known: counting none would say the folder has no duplicates.
    if (w.verifying() && w.section() == Section::duplicates) return w.status();
    if (w.section() == Section::rules) return rulesSubtitleText(w);
    if (w.ageFilter() != AgeFilter::any && w.section() != Section::activity) {
        // What the age filter leaves of the section (the search aside), said with the filter.
        const PublishedRows::Totals left = w.ageTotals();
        const QString tail = ageFilterTail(w.ageFilter());
        if (w.section() == Section::duplicates)
            return matchingGroupsText(int(left.groups)) + separator + duplicateFilesText(int(left.files)) + tail;
        return filesText(int(left.files)) + separator + fileSizeText(left.bytes) + tail;
    }
    switch (w.section()) {
        case Section::inbox:
            return filesText(int(w.rows().size())) + separator + fileSizeText(w.totalBytes());
        case Section::duplicates:
            return matchingGroupsText(int(w.duplicateSets().size())) + separator +
                   duplicateFilesText(int(w.duplicateFiles()));
        case Section::installers:
            return QCoreApplication::translate("HeroBand", "Disk images and installer packages in this folder");
        case Section::rules:
            break;
        case Section::activity: {
            return QCoreApplication::translate("HeroBand", "%n recorded actions", nullptr, int(w.history().size()));
        }
    }
    return {};
}

QString reviewButtonText(const Workspace& w) {
    const auto groups = w.duplicateSets().size();
    if (w.section() != Section::inbox || groups == 0) return {};
    return QCoreApplication::translate("HeroBand", "Review %n duplicate groups", nullptr, int(groups));
}

HeroBand::HeroBand(Workspace& w, QWidget* parent) : QWidget(parent), w_(w) {
    setObjectName(QStringLiteral("heroBand"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(Palette::heroPaddingH, Palette::heroPaddingV, Palette::heroPaddingH,
                               Palette::heroPaddingV);
    layout->setSpacing(Palette::stackSpacing);

    auto* stack = new QVBoxLayout;
    stack->setSpacing(Palette::heroStackSpacing);
    caption_ = new Micro(QString(), this);
    caption_->setColor(Palette::accent());
    stack->addWidget(caption_);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("heroTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(heroTitleFont());
    setTextColor(title_, Palette::ink());
    stack->addWidget(title_);

    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("heroSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setFont(styledFont(TextStyle::callout));
    setTextColor(subtitle_, Palette::muted());
    stack->addWidget(subtitle_);

    review_ = new PlainButton(QStringLiteral("square.on.square"), QString(), this);
    review_->setObjectName(QStringLiteral("reviewDuplicates"));
    review_->setFont(styledFont(TextStyle::caption, QFont::DemiBold));
    review_->setColor(Palette::accent());
    review_->setSymbolSize(Palette::captionSymbolSize);
    review_->setSpacing(5);
    connect(review_, &PlainButton::clicked, this, [this] { w_.setSection(Section::duplicates); });
    stack->addWidget(review_, 0, Qt::AlignLeft);

    layout->addLayout(stack);
    layout->addStretch();
    // The illustration is painted by the band into this room, not by a widget of its own: decoration
    // has no place among what assistive technologies list.
    const QSize art = Palette::shelfArtHeroFrame.toSize();
    art_ = new QSpacerItem(art.width(), art.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(art_);

    for (auto signal :
         {&Workspace::sectionChanged, &Workspace::rowsChanged, &Workspace::historyChanged,
          &Workspace::verifyingChanged,
          // The age filter's line moves with the clock and is counted again with every new view.
          &Workspace::ageFilterChanged, &Workspace::viewChanged, &Workspace::rulesChanged,
          &Workspace::rulePlanChanged})
        connect(&w_, signal, this, &HeroBand::showState);
    // While the groups are verified, the duplicates' subtitle is the verification's progress.
    connect(&w_, &Workspace::statusChanged, this, [this] {
        if (w_.verifying()) showState();
    });
    showState();
}

void HeroBand::showState() {
    caption_->setValue(w_.section() == Section::activity ? QCoreApplication::translate("HeroBand", "Filing journal")
                                                         : QCoreApplication::translate("HeroBand", "Local library"));
    title_->setText(heroTitleText(w_));
    subtitle_->setText(heroSubtitleText(w_));
    const QString review = reviewButtonText(w_);
    review_->setText(review);
    review_->setVisible(!review.isEmpty());
}

void HeroBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::heroBand());
    const QRect art = artRect();
    painter.translate(art.topLeft());
    paintShelfArt(painter, QSizeF(art.size()));
}

QRect HeroBand::artRect() const {
    // The room spans the band's height; the picture sits at its fixed size, centred vertically.
    const QRect room = art_->geometry();
    const QSize art = Palette::shelfArtHeroFrame.toSize();
    return {room.x(), room.y() + (room.height() - art.height()) / 2, art.width(), art.height()};
}

}  // namespace tarnwick
