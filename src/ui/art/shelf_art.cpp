// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/art/shelf_art.h"

#include "ui/palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarnwick {

// With a design of 184 x 108 and a 300 x 108 surface, scale = min(1.63, 1) = 1, so x moves by 116
// and y by 0: the spare width lies on the left.
QTransform shelfArtTransform(const QSizeF& size) {
    const QSizeF design = Palette::shelfArtDesign;
    const qreal scale = std::min(size.width() / design.width(), size.height() / design.height());
    QTransform transform;
    // Translating before scaling means the offset is in surface pixels, unscaled, while the face
    // coordinates are scaled by `scale`.
    transform.translate(size.width() - design.width() * scale, (size.height() - design.height() * scale) / 2);
    transform.scale(scale, scale);
    return transform;
}

// The list is built once, on the first call, and each later call returns a reference to it.
const std::vector<ShelfFace>& shelfArtFaces() {
    static const std::vector<ShelfFace> faces = [] {
        const auto rgb = [](float r, float g, float b) { return QColor::fromRgbF(r, g, b); };
        // The translucent black first face lies beneath the others, which paint over it in order.
        std::vector<ShelfFace> list{
            {{{{14, 79}, {89, 49}, {174, 74}, {99, 106}}}, QColor::fromRgbF(0, 0, 0, 0.12f)},
            {{{{13, 68}, {88, 39}, {166, 62}, {93, 93}}}, rgb(0.37f, 0.57f, 0.47f)},
            {{{{13, 68}, {93, 93}, {93, 101}, {13, 76}}}, rgb(0.18f, 0.39f, 0.32f)},
            {{{{93, 93}, {166, 62}, {166, 71}, {93, 101}}}, rgb(0.12f, 0.32f, 0.26f)},
            {{{{25, 59}, {91, 33}, {154, 52}, {90, 79}}}, rgb(0.71f, 0.80f, 0.64f)},
            {{{{25, 59}, {90, 79}, {90, 85}, {25, 65}}}, rgb(0.47f, 0.63f, 0.49f)},
            {{{{90, 79}, {154, 52}, {154, 58}, {90, 85}}}, rgb(0.34f, 0.51f, 0.40f)},
            {{{{30, 52}, {92, 28}, {153, 46}, {89, 72}}}, rgb(0.94f, 0.91f, 0.73f)},
            {{{{38, 44}, {98, 19}, {149, 34}, {89, 60}}}, rgb(1.00f, 0.98f, 0.86f)},
        };
        // Three short lines on the sheet, each 5 further right and o / 2 (rounded down) lower.
        for (const int o : {0, 5, 10}) {
            // For o = 0, 5 and 10, d is 0, 2 and 5.
            const int d = o / 2;
            list.push_back(
                {{{{73.0 + o, 37.0 + d}, {99.0 + o, 27.0 + d}, {102.0 + o, 28.0 + d}, {76.0 + o, 39.0 + d}}},
                 rgb(0.62f, 0.71f, 0.57f)});
        }
        // These two faces come last, so they cover every face before them.
        list.push_back({{{{40, 20}, {75, 6}, {104, 14}, {69, 29}}}, rgb(0.89f, 0.65f, 0.39f)});
        list.push_back({{{{40, 20}, {69, 29}, {69, 32}, {40, 23}}}, rgb(0.70f, 0.45f, 0.25f)});
        return list;
    }();
    return faces;
}

void paintShelfArt(QPainter& painter, const QSizeF& size) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Passing true combines the transform with the painter's existing one, so the caller's
    // translation and scale still place the art.
    painter.setTransform(shelfArtTransform(size), true);
    // With no pen the faces are filled only, so neighbouring faces meet without outlines.
    painter.setPen(Qt::NoPen);
    for (const ShelfFace& face : shelfArtFaces()) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.moveTo(face.points[0]);
        for (std::size_t i = 1; i < face.points.size(); ++i) path.lineTo(face.points[i]);
        // Closing joins the fourth point back to the first, making each face a filled
        // quadrilateral.
        path.closeSubpath();
        painter.fillPath(path, face.fill);
    }
    // Undoes the transform, pen and render hint so the caller's painter state is unchanged.
    painter.restore();
}

}  // namespace tarnwick
