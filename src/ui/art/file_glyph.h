// SPDX-License-Identifier: GPL-3.0-or-later
// The coloured tile that stands for a file's kind: the kind's symbol on a rounded square of its colour.
#pragma once

#include "records/entry.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace tarnwick {

QColor fileGlyphColor(Kind kind);
QStringView fileGlyphSymbol(Kind kind);

// Paints the tile into `frame` (normally Palette::fileGlyphFrame): the rounded square filling it and the
// symbol centred. Tiles of the standard frame come from a per-kind cache, so a list delegate can call
// this for every row it paints.
void paintFileGlyph(QPainter& painter, const QRectF& frame, Kind kind);

class FileGlyph : public QWidget {
    Q_OBJECT
public:
    explicit FileGlyph(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Kind kind_;
};

}  // namespace tarnwick
