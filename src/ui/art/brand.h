// SPDX-License-Identifier: GPL-3.0-or-later
// The product mark: a light green rounded square with the inbox symbol in the sidebar's colour.
#pragma once

#include "ui/palette.h"

#include <QWidget>

class QPainter;

namespace tarnwick {

struct BrandGeometry {
    qreal cornerRadius;  // 0.26 x size
    qreal symbolSize;    // 0.51 x size
};
constexpr BrandGeometry brandGeometry(qreal size) {
    return {Palette::brandRadiusRatio * size, Palette::brandSymbolRatio * size};
}

// Paints the mark filling `square` (its width is the size).
void paintBrand(QPainter& painter, const QRectF& square);

class Brand : public QWidget {
    Q_OBJECT
public:
    explicit Brand(qreal size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const qreal size_;
};

}  // namespace tarnwick
