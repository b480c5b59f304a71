// SPDX-License-Identifier: GPL-3.0-or-later
// Paints one row of the file list (glyph, name over source, the "Kept" and matching-content marks, the
// size) or a duplicate group's header, at one fixed height, so that a list of any length lays out
// without measuring its rows.
#pragma once

#include "ui/palette.h"

#include <QCoreApplication>
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

namespace tarnwick {

// Where the parts of a file row go inside the row's rectangle; plain geometry, so tests can check it.
struct FileRowLayout {
    QRect background;  // the inset rectangle the selection fills
    QRect glyph;
    QRect name;
    QRect source;
    QRect keptMark;       // empty unless Select Extra Copies kept the file
    QRect duplicateMark;  // empty when the file has no content twin
    QRect size;
    QRect arrived;  // under the size, on the source's line; empty when the row shows no date

    // keptTextWidth: the width of the "Kept" text, or 0 for a row without the mark; arrivedTextWidth:
    // the width of the arrival date, or 0 for none (the size then sits in the middle of the row).
    static FileRowLayout of(const QRect& row, int sizeTextWidth, bool duplicate, int nameHeight,
                            int sourceHeight, int keptTextWidth = 0, int arrivedTextWidth = 0);
};

class FileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FileRowDelegate(QObject* parent = nullptr);

    static constexpr int duplicateMarkSize = Palette::smallSymbolSize;
    static QString keptText() { return QCoreApplication::translate("FileList", "Kept"); }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    FileRowLayout layout(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QFont nameFont_;
    QFont captionFont_;
    QFont headerFont_;
};

}  // namespace tarnwick
