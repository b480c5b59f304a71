#include "ui/activity_area.h"

#include "ui/display_text.h"
#include "ui/file_glyph.h"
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

constexpr int undoWidth = 64;
constexpr int undoHeight = 26;

}  // namespace

QString historyDetails(const MoveRecord& record) {
    // A file in the freedesktop Trash sits in its "files" folder; the place to name is the Trash.
    const bool inTrash = record.isTrashMove() && record.destination != record.item.url;
    const QString place = inTrash ? QStringLiteral("Trash") : displayName(record.destination.parent());
    return QStringLiteral("%1 · %2 · %3").arg(capitalisedWords(record.state), place, dateText(record.date));
}

HistoryModel::HistoryModel(Workspace& w, QObject* parent) : QAbstractListModel(parent), w_(w) {
    connect(&w_, &Workspace::historyChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&w_, &Workspace::actingChanged, this, [this] {
        if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {UndoEnabledRole});
    });
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(w_.history().size());
}

const MoveRecord* HistoryModel::record(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    return &w_.history()[static_cast<std::size_t>(row)];
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    const MoveRecord* r = record(index.row());
    if (!r || index.parent().isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return displayName(r->item.url);
        case Qt::AccessibleTextRole: {
            QString text = displayName(r->item.url) + QStringLiteral(", ") + historyDetails(*r);
            if (r->isRestorable()) text += QStringLiteral(", Undo");
            return text;
        }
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
    nameFont_ = systemFont(Palette::bodyTextSize, QFont::Medium);
    captionFont_ = systemFont(Palette::captionTextSize);
}

QRect HistoryDelegate::undoRect(const QRect& row) {
    const QRect content =
        row.adjusted(Palette::listInset, 0, -Palette::listInset - Palette::listRowInnerPadding, 0);
    return {content.right() + 1 - undoWidth, row.center().y() - undoHeight / 2 + 1, undoWidth, undoHeight};
}

QSize HistoryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {200, Palette::listRowHeight};
}

void HistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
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
    const int textRight = (undo ? button.left() : content.right() + 1) - Palette::listRowSpacing;
    const QFontMetrics name(nameFont_);
    const QFontMetrics caption(captionFont_);
    const int textHeight = name.height() + Palette::listRowTextSpacing + caption.height();
    const int top = content.top() + (content.height() - textHeight) / 2;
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
        if (index.data(HistoryModel::UndoEnabledRole).toBool()) {
            opt.state |= QStyle::State_Enabled;
            if (pressed_ == index) opt.state |= QStyle::State_Sunken;
        }
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &opt, painter, widget);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(withOpacity(Palette::accent(), 0.5));
        painter->drawRoundedRect(QRectF(option.rect.adjusted(Palette::listInset, 0, -Palette::listInset, 0))
                                     .adjusted(0.5, 0.5, -0.5, -0.5),
                                 Palette::listSelectionRadius, Palette::listSelectionRadius);
    }
    painter->restore();
}

bool HistoryDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
        event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool onButton = mouse->button() == Qt::LeftButton &&
                          index.data(HistoryModel::UndoEnabledRole).toBool() &&
                          undoRect(option.rect).contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonRelease) {
        const bool click = onButton && pressed_ == index;
        pressed_ = QPersistentModelIndex();
        if (click) emit undoClicked(index);
        return click;
    }
    if (onButton) pressed_ = index;
    return onButton;
}

HistoryListView::HistoryListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("historyList"));
    setAccessibleName(QStringLiteral("Activity"));
    setUniformItemSizes(true);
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
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
        emit undoPressed(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

ActivityArea::ActivityArea(Workspace& w, QWidget* parent) : QWidget(parent), w_(w) {
    setObjectName(QStringLiteral("activityArea"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::paper());
    palette.setColor(QPalette::WindowText, Palette::ink());
    setPalette(palette);

    model_ = new HistoryModel(w_, this);
    list_ = new HistoryListView(this);
    auto* delegate = new HistoryDelegate(list_);
    list_->setItemDelegate(delegate);
    list_->setModel(model_);
    connect(delegate, &HistoryDelegate::undoClicked, this, &ActivityArea::undo);
    connect(list_, &HistoryListView::undoPressed, this, &ActivityArea::undo);

    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("activityEmpty"));
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(Palette::activityEmptySpacing);
    column->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(symbolPixmap(u"clock.arrow.circlepath", Palette::accent(),
                                 Palette::largeTitleTextSize + 6, devicePixelRatioF()));
    column->addWidget(icon);
    auto* title = textLabel(QStringLiteral("Your filing history starts here"),
                            systemFont(Palette::bodyTextSize, QFont::DemiBold), empty);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* caption = textLabel(QStringLiteral("Files you move in this workspace can be restored here."),
                              systemFont(Palette::bodyTextSize), empty);
    caption->setAlignment(Qt::AlignCenter);
    setTextColor(caption, Palette::muted());
    column->addWidget(caption);
    column->addStretch(1);

    content_ = new QStackedWidget(this);
    content_->addWidget(list_);
    content_->addWidget(empty);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);

    connect(model_, &QAbstractItemModel::modelReset, this, &ActivityArea::updateContent);
    updateContent();
}

void ActivityArea::undo(const QModelIndex& index) {
    const MoveRecord* record = model_->record(index.row());
    if (!record || !record->isRestorable() || w_.acting()) return;
    w_.restoreMove(*record);
}

void ActivityArea::updateContent() {
    content_->setCurrentIndex(model_->rowCount() > 0 ? 0 : 1);
}

}  // namespace tarnwick
