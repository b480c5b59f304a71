// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/file_row_delegate.h"

#include "records/entry.h"
#include "ui/art/file_glyph.h"
#include "ui/art/symbols.h"
#include "ui/files/file_list_model.h"
#include "ui/files/source_address.h"
#include "ui/palette.h"
#include "ui/text_style.h"
#include "ui/widgets/view_parts.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace tarnwick {

// Lays out from the right edge of the content leftwards: first the size column (with the date
// under it), then the optional duplicate mark, then the optional kept pill, each followed by
// listRowSpacing. The name and source lines get whatever width is left between the glyph and the
// last of these.
FileRowLayout FileRowLayout::of(const QRect& row, int sizeTextWidth, bool duplicate, int nameHeight,
                                int sourceHeight, int keptTextWidth, int arrivedTextWidth) {
    FileRowLayout l;
    l.background = row.adjusted(Palette::listInset, 0, -Palette::listInset, 0);
    const QRect content = l.background.adjusted(Palette::listRowInnerPadding, Palette::listRowPadding,
                                                -Palette::listRowInnerPadding, -Palette::listRowPadding);
    const QSize glyph = Palette::fileGlyphFrame.toSize();
    // The glyph is centred vertically on the content, and the +1 moves it one pixel lower than the
    // integer centre.
    l.glyph = QRect(QPoint(content.left(), content.center().y() - glyph.height() / 2 + 1), glyph);

    const int textHeight = nameHeight + Palette::listRowTextSpacing + sourceHeight;
    // Centres the block of the two text lines in the content. For example, a content height of 40
    // with lines of 16 and 14 and a spacing of 2 makes a block of 32, so top is content.top() + 4.
    const int top = content.top() + (content.height() - textHeight) / 2;
    // One past the last pixel, because QRect::right() is left + width - 1; a rect of width w
    // ending here starts at right - w.
    int right = content.right() + 1;
    if (arrivedTextWidth > 0) {
        // Size over date, each on the line of the text beside it.
        const int column = std::max(sizeTextWidth, arrivedTextWidth);
        l.size = QRect(right - column, top, column, nameHeight);
        l.arrived = QRect(right - column, top + nameHeight + Palette::listRowTextSpacing, column, sourceHeight);
    } else {
        // Without a date the size spans the full content height, so vertical centring puts it on
        // the row's middle line.
        l.size = QRect(right - sizeTextWidth, content.top(), sizeTextWidth, content.height());
    }
    // From here on, each part is placed left of the previous one, with listRowSpacing between
    // them.
    right = l.size.left() - Palette::listRowSpacing;
    if (duplicate) {
        const int side = FileRowDelegate::duplicateMarkSize;
        l.duplicateMark = QRect(right - side, content.center().y() - side / 2 + 1, side, side);
        right = l.duplicateMark.left() - Palette::listRowSpacing;
    }
    if (keptTextWidth > 0) {
        const int width = keptTextWidth + 2 * Palette::keptMarkPaddingH;
        // The pill is as tall as a caption line plus its vertical padding, and it is centred on
        // the row like the glyph.
        const int height = sourceHeight + 2 * Palette::keptMarkPaddingV;
        l.keptMark = QRect(right - width, content.center().y() - height / 2 + 1, width, height);
        right = l.keptMark.left() - Palette::listRowSpacing;
    }
    const int textLeft = l.glyph.right() + 1 + Palette::listRowSpacing;
    // Clamped so that a crowded row gets an empty name rect instead of a negative width.
    const int textWidth = std::max(0, right - textLeft);
    l.name = QRect(textLeft, top, textWidth, nameHeight);
    l.source = QRect(textLeft, top + nameHeight + Palette::listRowTextSpacing, textWidth, sourceHeight);
    return l;
}

FileRowDelegate::FileRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      nameFont_(styledFont(TextStyle::body, QFont::Medium)),
      captionFont_(styledFont(TextStyle::caption)),
      headerFont_(styledFont(TextStyle::caption, QFont::DemiBold)) {}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every index gets this height, headers included; neither option nor index is read.
    return {200, Palette::listRowHeight};
}

// Measures the texts with the same fonts that paint uses, so the rects helpEvent tests are the
// ones that were drawn. A row that is not kept, or that has an empty date, passes 0, which leaves
// that part out.
FileRowLayout FileRowDelegate::layout(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics caption(captionFont_);
    const QFontMetrics name(nameFont_);
    const QString size = index.data(FileListModel::SizeRole).toString();
    const int kept = index.data(FileListModel::KeptRole).toBool() ? caption.horizontalAdvance(keptText()) : 0;
    const QString arrived = index.data(FileListModel::ArrivedRole).toString();
    FileRowLayout l = FileRowLayout::of(option.rect, caption.horizontalAdvance(size),
                                        index.data(FileListModel::DuplicateRole).toBool(), name.height(),
                                        caption.height(), kept, arrived.isEmpty() ? 0 : caption.horizontalAdvance(arrived));
    // A right-to-left layout mirrors the whole row: the glyph at the right end, the size at the left.
    if (option.direction == Qt::RightToLeft) {
        // Each rect is mirrored about the row rect. Empty rects are skipped, so the isEmpty checks
        // in paint still mean the part is absent.
        for (QRect* r : {&l.background, &l.glyph, &l.name, &l.source, &l.keptMark, &l.duplicateMark, &l.size,
                         &l.arrived})
            if (!r->isEmpty()) *r = QStyle::visualRect(Qt::RightToLeft, option.rect, *r);
    }
    return l;
}

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // Header rows take their own path before any file layout is computed.
    if (index.data(FileListModel::HeaderRole).toBool()) {
        paintHeader(painter, option, index);
        return;
    }
    const FileRowLayout l = layout(option, index);
    // Mirrors left and right alignment in a right-to-left layout, so each text hugs the same side
    // as its mirrored rect.
    const auto align = [&option](Qt::Alignment a) { return QStyle::visualAlignment(option.direction, a); };
    const bool selected = option.state & QStyle::State_Selected;
    const bool active = option.state & QStyle::State_Active;
    // Every pen, font and hint change below is undone by the matching restore at the end.
    painter->save();
    painter->setLayoutDirection(option.direction);
    if (selected) {
        QPainterPath background;
        background.addRoundedRect(QRectF(l.background), Palette::listSelectionRadius,
                                  Palette::listSelectionRadius);
        painter->setRenderHint(QPainter::Antialiasing);
        // An active window gets the full accent; an inactive one gets a faded accent.
        painter->fillPath(background,
                          active ? Palette::accentFill()
                                 : withOpacity(Palette::accent(), Palette::listInactiveSelectionOpacity));
        // Antialiasing is on only while the rounded shapes are filled; text and pixmaps are drawn
        // with it off.
        painter->setRenderHint(QPainter::Antialiasing, false);
    }
    // Only a selection in an active window switches to white text; an inactive selection keeps the
    // ink colour on its faded fill.
    const bool inverted = selected && active;
    const QColor text = inverted ? QColor(Qt::white) : Palette::ink();
    const QColor secondary =
        withOpacity(text, inverted ? Palette::selectedSecondaryTextOpacity : Palette::secondaryTextOpacity);

    if (inverted) {
        // The tile is a faint wash of the kind's colour, and a document's symbol is the accent itself:
        // on the accent fill of the selection the glyph sits on paper, as it does on an unselected row.
        QPainterPath tile;
        tile.addRoundedRect(QRectF(l.glyph), Palette::fileGlyphRadius, Palette::fileGlyphRadius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(tile, Palette::paper());
        painter->setRenderHint(QPainter::Antialiasing, false);
    }
    paintFileGlyph(*painter, QRectF(l.glyph), static_cast<Kind>(index.data(FileListModel::KindRole).toInt()));

    painter->setFont(nameFont_);
    painter->setPen(text);
    const QString name = index.data(Qt::DisplayRole).toString();
    // Middle elision keeps both the start and the end of the name visible within the name rect.
    painter->drawText(l.name, align(Qt::AlignLeft | Qt::AlignVCenter),
                      QFontMetrics(nameFont_).elidedText(name, Qt::ElideMiddle, l.name.width()));

    painter->setFont(captionFont_);
    painter->setPen(secondary);
    const QFontMetrics caption(captionFont_);
    const int sourceWidth = l.source.width();
    // elideHost decides how to shorten the source text; the lambda is its fit test against the
    // source rect's width in the caption font.
    painter->drawText(l.source, align(Qt::AlignLeft | Qt::AlignVCenter),
                      elideHost(index.data(FileListModel::SourceRole).toString(), [&](const QString& shown) {
                          return caption.horizontalAdvance(shown) <= sourceWidth;
                      }));
    painter->drawText(l.size, align(Qt::AlignRight | Qt::AlignVCenter),
                      index.data(FileListModel::SizeRole).toString());
    // The date rect exists only when layout got a non-empty date string.
    if (!l.arrived.isEmpty())
        painter->drawText(l.arrived, align(Qt::AlignRight | Qt::AlignVCenter),
                          index.data(FileListModel::ArrivedRole).toString());
    if (!l.duplicateMark.isEmpty()) {
        // Rendered at the device's pixel ratio; a null pixmap is skipped, not drawn.
        const QPixmap mark = symbolPixmap(u"square.on.square", secondary, duplicateMarkSize,
                                          painter->device()->devicePixelRatioF());
        if (!mark.isNull()) painter->drawPixmap(l.duplicateMark, mark);
    }
    if (!l.keptMark.isEmpty()) {
        QPainterPath pill;
        // A radius of half the height makes both ends fully round.
        const qreal radius = l.keptMark.height() / 2.0;
        pill.addRoundedRect(QRectF(l.keptMark), radius, radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(pill, inverted ? withOpacity(Qt::white, Palette::keptMarkSelectedFillOpacity)
                                         : withOpacity(Palette::accent(), Palette::keptMarkFillOpacity));
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(inverted ? QColor(Qt::white) : Palette::accent());
        painter->drawText(l.keptMark, Qt::AlignCenter, keptText());
    }
    // The focus ring is drawn only on unselected rows. The half-pixel inset keeps the one-pixel
    // stroke inside the background rect.
    if (option.state & QStyle::State_HasFocus && !selected) {
        painter->setPen(withOpacity(Palette::accent(), Palette::listFocusRingOpacity));
        painter->drawRoundedRect(QRectF(l.background).adjusted(0.5, 0.5, -0.5, -0.5),
                                 Palette::listSelectionRadius, Palette::listSelectionRadius);
    }
    painter->restore();
}

void FileRowDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    painter->save();
    painter->setFont(headerFont_);
    painter->setPen(Palette::muted());
    // Uses the same horizontal inset as a file row's content. The bottom is raised by
    // groupHeaderBelow, and the text is aligned to the bottom, so it sits just above that gap.
    const QRect text =
        option.rect.adjusted(Palette::listInset + Palette::listRowInnerPadding, 0,
                             -Palette::listInset - Palette::listRowInnerPadding, -Palette::groupHeaderBelow);
    painter->drawText(
        text, QStyle::visualAlignment(option.direction, Qt::AlignLeft | Qt::AlignBottom),
        QFontMetrics(headerFont_).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

// Shows a tooltip only when the pointer is over a file row's duplicate mark. Every other event
// hides any tooltip and still returns true, so the base delegate's own tooltip handling is never
// reached.
bool FileRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && !index.data(FileListModel::HeaderRole).toBool()) {
        const FileRowLayout l = layout(option, index);
        if (l.duplicateMark.contains(event->pos())) {
            // Passing the mark's rect makes the tooltip go away once the pointer leaves that rect.
            QToolTip::showText(event->globalPos(), QStringLiteral("Matching file content"), view,
                               l.duplicateMark);
            return true;
        }
    }
    QToolTip::hideText();
    return true;
}

}  // namespace tarnwick
