// SPDX-License-Identifier: GPL-3.0-or-later
// The flat illustration of stacked trays in the hero band. It fills whatever frame it gets, keeping its
// proportions, centred vertically against the right edge. Decoration only: the band paints it, so no
// widget of it reaches assistive technologies.
#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

#include <array>
#include <vector>

class QPainter;

namespace tarnwick {

// Design space (184 x 108, y down) to a surface of `size`: the smaller of the two scales, the picture
// against the right edge with any spare width on the left, centred vertically.
QTransform shelfArtTransform(const QSizeF& size);

struct ShelfFace {
    std::array<QPointF, 4> points;  // design space
    QColor fill;
};
// The faces in painting order (later ones cover earlier ones).
const std::vector<ShelfFace>& shelfArtFaces();

void paintShelfArt(QPainter& painter, const QSizeF& size);

}  // namespace tarnwick
