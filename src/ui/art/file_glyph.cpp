// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/art/file_glyph.h"

#include "ui/art/symbols.h"
#include "ui/display_text.h"
#include "ui/palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <vector>

namespace tarnwick {

// Archives and installers share brown. Kind::other, and any value the switch does not name, falls
// through to the muted colour.
QColor fileGlyphColor(Kind kind) {
    switch (kind) {
        case Kind::documents:
            return Palette::accent();
        case Kind::images:
            return Palette::systemPurple();
        case Kind::archives:
        case Kind::installers:
            return Palette::systemBrown();
        case Kind::media:
            return Palette::systemIndigo();
        case Kind::other:
            break;
    }
    return Palette::muted();
}

// Each name returned here must be a `symbol` entry of symbolNames, or symbolPixmap returns a null
// pixmap and the tile shows no symbol.
QStringView fileGlyphSymbol(Kind kind) {
    switch (kind) {
        case Kind::documents:
            return u"doc.text";
        case Kind::images:
            return u"photo";
        case Kind::archives:
            return u"archivebox";
        case Kind::installers:
            return u"shippingbox";
        case Kind::media:
            return u"play.rectangle";
        case Kind::other:
            break;
    }
    return u"doc";
}

namespace {

// The rounded square takes the kind's colour at a reduced opacity, while the symbol keeps the full
// colour. The symbol keeps its fixed Palette size whatever the frame, centred in it.
void drawTile(QPainter& painter, const QRectF& frame, Kind kind, qreal devicePixelRatio) {
    const QColor colour = fileGlyphColor(kind);
    QColor fill = colour;
    // The opacity depends on the light or dark scheme, which is why cachedTile keys its tiles by
    // scheme as well as by kind and ratio.
    fill.setAlphaF(float(Palette::scheme() == ColorScheme::dark ? Palette::fileGlyphFillOpacityDark
                                                                : Palette::fileGlyphFillOpacity));
    QPainterPath tile;
    tile.addRoundedRect(frame, Palette::fileGlyphRadius, Palette::fileGlyphRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(tile, fill);
    const int side = Palette::fileGlyphSymbolSize;
    const QPixmap symbol = symbolPixmap(fileGlyphSymbol(kind), colour, side, devicePixelRatio);
    if (!symbol.isNull()) {
        painter.drawPixmap(QPointF(frame.center().x() - side / 2.0, frame.center().y() - side / 2.0), symbol);
    }
    painter.restore();
}

// One finished tile per kind, pixel ratio and scheme: a row then costs a single pixmap blit. The slots hold
// cache keys, not pixmaps, so that no pixmap outlives the application; an evicted tile is redrawn.
QPixmap cachedTile(Kind kind, qreal devicePixelRatio) {
    // The finished tile depends only on these three values, so they identify a cache entry.
    struct Slot {
        Kind kind;
        qreal ratio;
        ColorScheme scheme;
        QPixmapCache::Key key;
    };
    // It gains at most one slot for each kind, ratio and scheme seen; later misses reuse the slot.
    // Unguarded static state, so callers stay on the GUI thread.
    static std::vector<Slot> tileSlots;
    Slot* slot = nullptr;
    for (Slot& candidate : tileSlots) {
        if (candidate.kind == kind && candidate.ratio == devicePixelRatio && candidate.scheme == Palette::scheme())
            slot = &candidate;
    }
    QPixmap tile;
    // QPixmapCache may evict the tile at any time; then find fails and the tile is drawn again,
    // with its new key stored in the same slot.
    if (slot && QPixmapCache::find(slot->key, &tile)) return tile;

    const QSizeF frame = Palette::fileGlyphFrame;
    // The pixmap is sized in device pixels: a 40 x 40 frame at ratio 1.5 gives a 60 x 60 pixmap,
    // which setDevicePixelRatio makes paint as 40 x 40 logical pixels.
    tile = QPixmap((frame * devicePixelRatio).toSize());
    tile.setDevicePixelRatio(devicePixelRatio);
    // Transparent so the area outside the rounded corners shows whatever the tile is drawn over.
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    drawTile(painter, QRectF(QPointF(0, 0), frame), kind, devicePixelRatio);
    // The painter is ended before the pixmap is copied into the cache and returned.
    painter.end();
    const QPixmapCache::Key key = QPixmapCache::insert(tile);
    if (slot) {
        slot->key = key;
    } else {
        tileSlots.push_back({kind, devicePixelRatio, Palette::scheme(), key});
    }
    return tile;
}

}  // namespace

// Only a frame of exactly the standard size uses the cache; any other size is drawn from scratch
// on every call.
void paintFileGlyph(QPainter& painter, const QRectF& frame, Kind kind) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (frame.size() == Palette::fileGlyphFrame) {
        painter.drawPixmap(frame.topLeft(), cachedTile(kind, ratio));
    } else {
        drawTile(painter, frame, kind, ratio);
    }
}

FileGlyph::FileGlyph(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setFixedSize(Palette::fileGlyphFrame.toSize());
    setAccessibleName(kindTitle(kind));
}

QSize FileGlyph::sizeHint() const {
    return Palette::fileGlyphFrame.toSize();
}

void FileGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Painting at the origin with the standard frame takes the cached path in paintFileGlyph.
    paintFileGlyph(painter, QRectF(QPointF(0, 0), Palette::fileGlyphFrame), kind_);
}

}  // namespace tarnwick
