// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/art/brand.h"

#include "ui/art/symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarnwick {

// The corner radius and symbol size both come from the square's width alone, so a taller-than-wide
// rect still gets a symbol sized and centred by width.
void paintBrand(QPainter& painter, const QRectF& square) {
    const BrandGeometry geometry = brandGeometry(square.width());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath tile;
    tile.addRoundedRect(square, geometry.cornerRadius, geometry.cornerRadius);
    painter.fillPath(tile, Palette::brandFill());

    // The symbol is rendered at the target's device pixel ratio so it stays sharp on high-density
    // screens; a painter with no device falls back to 1.0.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // symbolPixmap takes whole pixels, so the size is rounded up (e.g. 30.6 becomes 31); drawing
    // into the exact `target` below scales it back down to the fractional size.
    const QPixmap symbol = symbolPixmap(u"tray.and.arrow.down.fill", Palette::sidebarColor(),
                                        int(std::ceil(geometry.symbolSize)), ratio);
    // A null pixmap (unknown symbol or missing theme icon) still leaves the coloured tile painted.
    if (!symbol.isNull()) {
        const QSizeF side(geometry.symbolSize, geometry.symbolSize);
        const QRectF target(square.center() - QPointF(side.width() / 2, side.height() / 2), side);
        painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
    }
    painter.restore();
}

Brand::Brand(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(sizeHint());
}

QSize Brand::sizeHint() const {
    // Rounding up keeps a fractional size inside the widget, e.g. 31.5 gives a 32 x 32 hint.
    const int side = int(std::ceil(size_));
    return {side, side};
}

void Brand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBrand(painter, QRectF(0, 0, size_, size_));
}

}  // namespace tarnwick
