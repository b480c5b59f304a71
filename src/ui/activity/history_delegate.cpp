// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/activity/history_delegate.h"

#include "ui/activity/history_model.h"
#include "ui/art/file_glyph.h"
#include "ui/palette.h"
#include "ui/text_style.h"
#include "ui/widgets/view_parts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace tarnwick {

// The fonts are made once here rather than on every paint.
HistoryDelegate::HistoryDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    nameFont_ = styledFont(TextStyle::body, QFont::Medium);
    captionFont_ = styledFont(TextStyle::caption);
}

// The button is right-aligned in the row minus its insets and centred vertically, then mirrored
// within the row for right-to-left. Example: for a row spanning x 0 to 399 with a right margin of
// 12, content.right() is 387. A button 60 wide then starts at 328.
QRect HistoryDelegate::undoRect(const QRect& row, Qt::LayoutDirection direction) {
    const QRect content =
        row.adjusted(Palette::listInset, 0, -Palette::listInset - Palette::listRowInnerPadding, 0);
    const QSize size = Palette::undoButtonSize;
    return QStyle::visualRect(direction, row,
                              QRect(content.right() + 1 - size.width(), row.center().y() - size.height() / 2 + 1,
                                    size.width(), size.height()));
}

// The fixed height matches the list's uniform item sizes. The width is nominal because the list's
// width sets the real one.
QSize HistoryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {200, Palette::listRowHeight};
}

// save() and restore() bracket the paint because the font, pen, render hints and layout direction
// all change.
void HistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    painter->save();
    const QRect content =
        option.rect.adjusted(Palette::listInset + Palette::listRowInnerPadding, Palette::listRowPadding,
                             -Palette::listInset - Palette::listRowInnerPadding, -Palette::listRowPadding);
    const QSize glyphSize = Palette::fileGlyphFrame.toSize();
    // The glyph is centred vertically in the content area.
    const QRect glyph(QPoint(content.left(), content.center().y() - glyphSize.height() / 2 + 1), glyphSize);
    // The row is laid out left to right and mirrored whole for a right-to-left layout.
    const auto visual = [&option](const QRect& r) { return QStyle::visualRect(option.direction, option.rect, r); };
    const auto align = [&option](Qt::Alignment a) { return QStyle::visualAlignment(option.direction, a); };
    painter->setLayoutDirection(option.direction);
    // KindRole carries the Kind as an int.
    paintFileGlyph(*painter, QRectF(visual(glyph)), static_cast<Kind>(index.data(HistoryModel::KindRole).toInt()));

    const bool undo = index.data(HistoryModel::UndoRole).toBool();
    // Called in left-to-right geometry on purpose: visual() mirrors it later, and passing the
    // direction here too would mirror it twice.
    const QRect button = undoRect(option.rect);
    const int textLeft = glyph.right() + 1 + Palette::stackSpacing;
    // The text stops listRowSpacing short of the button when a button is shown, and short of the
    // content's right edge otherwise.
    const int textRight = (undo ? button.left() : content.right() + 1) - Palette::listRowSpacing;
    const QFontMetrics name(nameFont_);
    const QFontMetrics caption(captionFont_);
    const int textHeight = name.height() + Palette::listRowTextSpacing + caption.height();
    // The name line and the details line are centred together as one block.
    const int top = content.top() + (content.height() - textHeight) / 2;
    // Clamped at 0 so a very narrow row gives an empty rectangle rather than a negative width.
    const QRect nameRect(textLeft, top, std::max(0, textRight - textLeft), name.height());
    const QRect detailsRect(textLeft, nameRect.bottom() + 1 + Palette::listRowTextSpacing, nameRect.width(),
                            caption.height());
    painter->setFont(nameFont_);
    painter->setPen(Palette::ink());
    painter->drawText(visual(nameRect), align(Qt::AlignLeft | Qt::AlignVCenter),
                      name.elidedText(index.data().toString(), Qt::ElideMiddle, nameRect.width()));
    painter->setFont(captionFont_);
    painter->setPen(withOpacity(Palette::ink(), Palette::secondaryTextOpacity));
    painter->drawText(visual(detailsRect), align(Qt::AlignLeft | Qt::AlignVCenter),
                      caption.elidedText(index.data(HistoryModel::DetailsRole).toString(), Qt::ElideRight,
                                         detailsRect.width()));

    // The button is drawn by the widget's style. It is disabled unless UndoEnabledRole is set, and
    // it shows sunken only while pressed_ is this row.
    if (undo) {
        QStyleOptionButton opt;
        opt.rect = visual(button);
        opt.direction = option.direction;
        opt.text = QCoreApplication::translate("HistoryDelegate", "Undo");
        opt.palette = option.palette;
        opt.fontMetrics = option.fontMetrics;
        opt.state = QStyle::State_Raised;
        if (index.data(HistoryModel::UndoEnabledRole).toBool()) {
            opt.state |= QStyle::State_Enabled;
            if (pressed_ == index) opt.state |= QStyle::State_Sunken;
        }
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &opt, painter, widget);
    }
    // The half-pixel inset lines the one-pixel antialiased ring up with whole pixels.
    if (option.state & QStyle::State_HasFocus) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(withOpacity(Palette::accent(), Palette::listFocusRingOpacity));
        painter->drawRoundedRect(QRectF(option.rect.adjusted(Palette::listInset, 0, -Palette::listInset, 0))
                                     .adjusted(0.5, 0.5, -0.5, -0.5),
                                 Palette::listSelectionRadius, Palette::listSelectionRadius);
    }
    painter->restore();
}

// Only mouse presses, releases and double clicks are looked at; every other event goes to the view
// untouched.
bool HistoryDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
        event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Here the direction is passed, because the event position is in visual, possibly mirrored,
    // coordinates.
    const bool onButton = mouse->button() == Qt::LeftButton &&
                          index.data(HistoryModel::UndoEnabledRole).toBool() &&
                          undoRect(option.rect, option.direction).contains(mouse->position().toPoint());
    // A click needs a press and a release both on this row's button. pressed_ is cleared on every
    // release, so a press that ends elsewhere is forgotten.
    if (event->type() == QEvent::MouseButtonRelease) {
        const bool click = onButton && pressed_ == index;
        pressed_ = QPersistentModelIndex();
        if (click) emit undoClicked(index);
        return click;
    }
    // A press or double click on the button is recorded and consumed, so the view does not act on
    // it as well.
    if (onButton) pressed_ = index;
    return onButton;
}

}  // namespace tarnwick
