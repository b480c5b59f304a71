/*
 * Draws the small tile that stands for a file's kind: a rounded rectangle filled with the kind's
 * colour at low opacity, with the kind's symbol centred on it in full colour. fileGlyphColor and
 * fileGlyphSymbol map a kind to its colour and symbol, and drawTile paints both. paintFileGlyph
 * takes a finished tile from QPixmapCache when asked for the standard frame size and draws any
 * other size afresh. The FileGlyph widget is a fixed-size wrapper that paints the standard frame.
 */
#include "ui/file_glyph.h"

#include "ui/palette.h"
#include "ui/symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace tarnwick {

// Archives and installers share one colour. Other, and any value the switch does not name, falls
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

// These are symbol names handed to symbolPixmap. Other, and any unnamed value, gets "doc".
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

// save and restore keep the antialiasing hint from leaking into the caller's painter. The symbol
// is a square of side logical pixels placed at the frame's centre minus half a side. When
// symbolPixmap gives a null pixmap, only the fill is drawn.
void drawTile(QPainter& painter, const QRectF& frame, Kind kind, qreal devicePixelRatio) {
    const QColor colour = fileGlyphColor(kind);
    QColor fill = colour;
    fill.setAlphaF(float(Palette::fileGlyphFillOpacity));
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

// One finished tile per kind and pixel ratio: a row then costs a single pixmap blit.
QPixmap cachedTile(Kind kind, qreal devicePixelRatio) {
    // The ratio is part of the key, so ratios 1 and 2 get separate tiles.
    const QString key = QStringLiteral("tarnwick-file-glyph:%1:%2").arg(int(kind)).arg(devicePixelRatio);
    QPixmap tile;
    if (QPixmapCache::find(key, &tile)) return tile;
    const QSizeF frame = Palette::fileGlyphFrame;
    // The pixmap is sized in device pixels (the frame times the ratio) and then told its ratio, so
    // drawTile paints in logical coordinates. It is filled transparent because a new pixmap's
    // contents are undefined.
    tile = QPixmap((frame * devicePixelRatio).toSize());
    tile.setDevicePixelRatio(devicePixelRatio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    drawTile(painter, QRectF(QPointF(0, 0), frame), kind, devicePixelRatio);
    // The painter is ended before the tile is cached, so the stored pixmap holds the finished
    // drawing.
    painter.end();
    QPixmapCache::insert(key, tile);
    return tile;
}

}  // namespace

void paintFileGlyph(QPainter& painter, const QRectF& frame, Kind kind) {
    // A painter with no device is treated as ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Only the exact standard frame may use the cache, because the cached tile is drawn at that
    // size from the frame's top-left corner.
    if (frame.size() == Palette::fileGlyphFrame) {
        painter.drawPixmap(frame.topLeft(), cachedTile(kind, ratio));
    } else {
        drawTile(painter, frame, kind, ratio);
    }
}

FileGlyph::FileGlyph(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setFixedSize(Palette::fileGlyphFrame.toSize());
    // The accessible name is the kind's stored raw value, not the translated title from kindTitle.
    setAccessibleName(QString::fromUtf8(rawValue(kind).data(), qsizetype(rawValue(kind).size())));
}

QSize FileGlyph::sizeHint() const {
    return Palette::fileGlyphFrame.toSize();
}

void FileGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFileGlyph(painter, QRectF(QPointF(0, 0), Palette::fileGlyphFrame), kind_);
}

}  // namespace tarnwick
