/*
 * Shows the workspace's move history as a list. HistoryModel exposes the Workspace's records as
 * rows, HistoryDelegate paints each row with a glyph, name, caption and a drawn push button, and
 * HistoryListView turns Return, Enter or Space into an undo request. ActivityArea wires them
 * together and switches a stacked widget between the list and an empty page by row count. Mouse
 * clicks and keys both end in ActivityArea::undo, which asks the Workspace to restore the move.
 * After the history is replaced, ActivityArea moves the current index back to the same record by
 * id, or to the nearest remaining row.
 */
#include "ui/activity_area.h"

#include "ui/display_text.h"
#include "ui/file_glyph.h"
#include "ui/history_accessible.h"
#include "ui/palette.h"
#include "ui/symbol_label.h"
#include "ui/symbols.h"
#include "ui/text_style.h"
#include "ui/view_parts.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// Capitalises the first character after each run of spaces, so "put back" becomes "Put Back";
// other characters keep their case.
QString capitalisedWords(const std::string& state) {
    QString text = QString::fromStdString(state);
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            text[i] = text[i].toUpper();
            wordStart = false;
        }
    }
    return text;
}

}  // namespace

QString historyDetails(const MoveRecord& record) {
    // A file in the freedesktop Trash sits in its "files" folder; the place to name is the Trash.
    const bool inTrash = record.isTrashMove() && record.destination != record.item.url;
    const QString place = inTrash ? QStringLiteral("Trash") : displayName(record.destination.parent());
    return QStringLiteral("%1 · %2 · %3").arg(capitalisedWords(record.state), place, dateText(record.date));
}

HistoryModel::HistoryModel(Workspace& w, QObject* parent) : QAbstractListModel(parent), w_(w) {
    connect(&w_, &Workspace::historyChanged, this, [this] {
        // The row cache is marked stale inside the reset, so rowOf rebuilds it from the new
        // history on its next call.
        beginResetModel();
        rowsReady_ = false;
        endResetModel();
    });
    connect(&w_, &Workspace::actingChanged, this, [this] {
        // Acting affects only UndoEnabledRole, so one dataChanged over every row suffices; an
        // empty model is skipped because index(-1) is invalid.
        if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {UndoEnabledRole});
    });
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(w_.history().size());
}

const MoveRecord* HistoryModel::record(int row) const {
    // Rows out of range, including -1 from an invalid index, return nullptr.
    if (row < 0 || row >= rowCount()) return nullptr;
    return &w_.history()[static_cast<std::size_t>(row)];
}

std::optional<int> HistoryModel::rowOf(const RecordId& id) const {
    // The id-to-row map is built lazily on the first lookup after a change; emplace keeps the
    // first row when an id repeats.
    if (!rowsReady_) {
        rows_.clear();
        rows_.reserve(w_.history().size());
        for (std::size_t i = 0; i < w_.history().size(); ++i)
            rows_.emplace(w_.history()[i].id, static_cast<int>(i));
        rowsReady_ = true;
    }
    const auto found = rows_.find(id);
    if (found == rows_.end()) return std::nullopt;
    return found->second;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    const MoveRecord* r = record(index.row());
    if (!r || index.parent().isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return displayName(r->item.url);
        case Qt::AccessibleTextRole:
            return displayName(r->item.url) + QStringLiteral(", ") + historyDetails(*r);
        case DetailsRole:
            return historyDetails(*r);
        case KindRole:
            return static_cast<int>(r->item.kind);
        case UndoRole:
            return r->isRestorable();
        case UndoEnabledRole:
            return r->isRestorable() && !w_.acting();
        default:
            return {};
    }
}

HistoryDelegate::HistoryDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // Fonts are resolved once here rather than on each paint.
    nameFont_ = styledFont(TextStyle::body, QFont::Medium);
    captionFont_ = styledFont(TextStyle::caption);
}

// Static so paint and editorEvent agree on the hit area. The button is right-aligned inside the
// row less its inset and inner padding, and centred vertically one pixel low; with a row 400 wide
// at x 0, inset 8, padding 12 and a button 60 wide, content right is 379 and the button starts at
// 320.
QRect HistoryDelegate::undoRect(const QRect& row) {
    const QRect content =
        row.adjusted(Palette::listInset, 0, -Palette::listInset - Palette::listRowInnerPadding, 0);
    const QSize size = Palette::undoButtonSize;
    return {content.right() + 1 - size.width(), row.center().y() - size.height() / 2 + 1, size.width(),
            size.height()};
}

QSize HistoryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every row has the same height, matching setUniformItemSizes on the view; the width is only a
    // hint, since the horizontal scroll bar is off.
    return {200, Palette::listRowHeight};
}

void HistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // The painter's font, pen and render hints change below; save and restore keep them from
    // leaking into the next row.
    painter->save();
    const QRect content =
        option.rect.adjusted(Palette::listInset + Palette::listRowInnerPadding, Palette::listRowPadding,
                             -Palette::listInset - Palette::listRowInnerPadding, -Palette::listRowPadding);
    const QSize glyphSize = Palette::fileGlyphFrame.toSize();
    const QRect glyph(QPoint(content.left(), content.center().y() - glyphSize.height() / 2 + 1), glyphSize);
    paintFileGlyph(*painter, QRectF(glyph), static_cast<Kind>(index.data(HistoryModel::KindRole).toInt()));

    const bool undo = index.data(HistoryModel::UndoRole).toBool();
    const QRect button = undoRect(option.rect);
    const int textLeft = glyph.right() + 1 + Palette::stackSpacing;
    // Text stops short of the button when one is shown, otherwise at the content's right edge,
    // less row spacing in both cases.
    const int textRight = (undo ? button.left() : content.right() + 1) - Palette::listRowSpacing;
    const QFontMetrics name(nameFont_);
    const QFontMetrics caption(captionFont_);
    const int textHeight = name.height() + Palette::listRowTextSpacing + caption.height();
    // Name and caption are stacked as one block and centred vertically in the content area.
    const int top = content.top() + (content.height() - textHeight) / 2;
    // std::max keeps the width from going negative on a very narrow row.
    const QRect nameRect(textLeft, top, std::max(0, textRight - textLeft), name.height());
    const QRect detailsRect(textLeft, nameRect.bottom() + 1 + Palette::listRowTextSpacing, nameRect.width(),
                            caption.height());
    painter->setFont(nameFont_);
    painter->setPen(Palette::ink());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      name.elidedText(index.data().toString(), Qt::ElideMiddle, nameRect.width()));
    painter->setFont(captionFont_);
    painter->setPen(withOpacity(Palette::ink(), Palette::secondaryTextOpacity));
    painter->drawText(detailsRect, Qt::AlignLeft | Qt::AlignVCenter,
                      caption.elidedText(index.data(HistoryModel::DetailsRole).toString(), Qt::ElideRight,
                                         detailsRect.width()));

    if (undo) {
        QStyleOptionButton opt;
        opt.rect = button;
        opt.text = QStringLiteral("Undo");
        opt.palette = option.palette;
        opt.fontMetrics = option.fontMetrics;
        opt.state = QStyle::State_Raised;
        // A button whose record is restorable is still drawn while the workspace is acting, but
        // disabled; it looks pressed only while editorEvent holds this row in pressed_.
        if (index.data(HistoryModel::UndoEnabledRole).toBool()) {
            opt.state |= QStyle::State_Enabled;
            if (pressed_ == index) opt.state |= QStyle::State_Sunken;
        }
        const QWidget* widget = option.widget;
        // Without a widget, the application's style draws the button.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &opt, painter, widget);
    }
    // Selection is turned off, so this rounded ring is the only mark of the keyboard's row; the
    // half-pixel inset lands a one-pixel pen on whole pixels.
    if (option.state & QStyle::State_HasFocus) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(withOpacity(Palette::accent(), Palette::listFocusRingOpacity));
        painter->drawRoundedRect(QRectF(option.rect.adjusted(Palette::listInset, 0, -Palette::listInset, 0))
                                     .adjusted(0.5, 0.5, -0.5, -0.5),
                                 Palette::listSelectionRadius, Palette::listSelectionRadius);
    }
    painter->restore();
}

bool HistoryDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    // Other events return false so the view handles them as usual.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
        event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A hit needs the left button, an enabled button and a position inside undoRect; a double
    // click counts as a press.
    const bool onButton = mouse->button() == Qt::LeftButton &&
                          index.data(HistoryModel::UndoEnabledRole).toBool() &&
                          undoRect(option.rect).contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonRelease) {
        const bool click = onButton && pressed_ == index;
        // Cleared on every release, so a press dragged off the button does not leave it drawn as
        // pressed.
        pressed_ = QPersistentModelIndex();
        // A click needs the press and the release on the same row's button; only then is the event
        // consumed and undoClicked emitted.
        if (click) emit undoClicked(index);
        return click;
    }
    if (onButton) pressed_ = index;
    return onButton;
}

HistoryListView::HistoryListView(QWidget* parent) : QListView(parent) {
    installHistoryAccessibility();
    setObjectName(QStringLiteral("historyList"));
    setAccessibleName(QStringLiteral("Activity"));
    setUniformItemSizes(true);
    // No selection and a transparent Base colour let the area's window colour show through; the
    // focus ring drawn by the delegate marks the current row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

void HistoryListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Without a current index these keys fall through to the list's default handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
        emit undoPressed(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

ActivityArea::ActivityArea(Workspace& w, QWidget* parent) : QWidget(parent), w_(w) {
    setObjectName(QStringLiteral("activityArea"));
    // The window's paper (the application palette's window colour) behind everything.
    setAutoFillBackground(true);

    model_ = new HistoryModel(w_, this);
    list_ = new HistoryListView(this);
    // Parented to the list, the delegate is destroyed with it.
    auto* delegate = new HistoryDelegate(list_);
    list_->setItemDelegate(delegate);
    list_->setModel(model_);
    connect(delegate, &HistoryDelegate::undoClicked, this, &ActivityArea::undo);
    // Both routes lead to undo, which checks the record again.
    connect(list_, &HistoryListView::undoPressed, this, &ActivityArea::undo);

    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("activityEmpty"));
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(Palette::activityEmptySpacing);
    column->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    // The device pixel ratio keeps the symbol sharp on scaled screens.
    icon->setPixmap(symbolPixmap(u"clock.arrow.circlepath", Palette::accent(), Palette::emptyStateSymbolSize,
                                 devicePixelRatioF()));
    column->addWidget(icon);
    auto* title =
        textLabel(QStringLiteral("Your filing history starts here"), styledFont(TextStyle::headline), empty);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* caption = textLabel(QStringLiteral("Files you move in this workspace can be restored here."),
                              styledFont(TextStyle::body), empty);
    caption->setAlignment(Qt::AlignCenter);
    setTextColor(caption, Palette::muted());
    column->addWidget(caption);
    column->addStretch(1);

    // Page 0 is the list and page 1 the empty state; updateContent relies on this order.
    content_ = new QStackedWidget(this);
    content_->addWidget(list_);
    content_->addWidget(empty);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);

    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The current row is restored first, then the page is chosen from the new row count.
        restoreCurrent();
        updateContent();
    });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // A reset clears the current index; ignoring invalid indexes keeps the last valid
                // row and id for restoreCurrent.
                if (!current.isValid()) return;
                currentRow_ = current.row();
                const MoveRecord* record = model_->record(current.row());
                currentId_ = record ? std::optional(record->id) : std::nullopt;
            });
    updateContent();
}

void ActivityArea::undo(const QModelIndex& index) {
    const MoveRecord* record = model_->record(index.row());
    // The keyboard path reaches here for any current row, including ones with no button or with
    // the workspace acting, so both are checked again.
    if (!record || !record->isRestorable() || w_.acting()) return;
    w_.restoreMove(*record);
}

void ActivityArea::restoreCurrent() {
    // Nothing happens if no row was ever current (-1) or the history is empty.
    if (currentRow_ < 0 || model_->rowCount() == 0) return;
    std::optional<int> row = currentId_ ? model_->rowOf(*currentId_) : std::nullopt;
    // The same record's new row is preferred; if its id is gone, the old row is clamped, so row 5
    // in a history now three long becomes row 2.
    if (!row) row = std::min(currentRow_, model_->rowCount() - 1);
    // NoUpdate moves only the current index, since selection is disabled; the currentChanged it
    // fires records the new row and id.
    list_->selectionModel()->setCurrentIndex(model_->index(*row), QItemSelectionModel::NoUpdate);
}

void ActivityArea::updateContent() {
    // With rows the list is shown, otherwise the empty page.
    content_->setCurrentIndex(model_->rowCount() > 0 ? 0 : 1);
}

}  // namespace tarnwick
