// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/art/symbols.h"

#include "ui/palette.h"

#include <QApplication>
#include <QDir>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

const QString adwaita = QStringLiteral("Adwaita");

// Draws the symbol when asked, in the scheme in use: a button's icon then changes with the scheme
// without being set again.
class SymbolIconEngine : public QIconEngine {
public:
    // The tint is stored as given and only adapted to the scheme each time a pixmap is drawn.
    SymbolIconEngine(QString symbol, QColor tint, int size) : symbol_(std::move(symbol)), tint_(tint), size_(size) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // The size is capped both at the engine's size and at the size asked for.
        return QSize(size_, size_).boundedTo(size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` counts device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // The logical side is the smaller requested dimension over the scale, floored, capped at
        // the engine's size and at least 1: 48 x 40 device pixels at scale 2 gives floor(20) = 20,
        // and an engine size of 16 makes it 16.
        const int side = std::max(1, std::min(size_, int(std::floor(std::min(size.width(), size.height()) / scale))));
        // Adapting the tint on every call is what lets the icon follow a scheme change; each
        // adapted colour gets its own symbolPixmap cache entry.
        QPixmap pixmap = symbolPixmap(symbol_, Palette::adapted(tint_), side, scale);
        // The disabled look is made by the application style from the tinted pixmap.
        if (mode == QIcon::Disabled && !pixmap.isNull()) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        }
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The request is in device pixels; the pixmap is then drawn at its logical size, centred
        // in `rect`.
        const QPixmap pixmap = scaledPixmap(rect.size() * ratio, mode, state, ratio);
        const QSizeF shown = QSizeF(pixmap.size()) / ratio;
        painter->drawPixmap(QRectF(QPointF(rect.x() + (rect.width() - shown.width()) / 2,
                                           rect.y() + (rect.height() - shown.height()) / 2),
                                   shown),
                            pixmap, QRectF(pixmap.rect()));
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(symbol_, tint_, size_); }
    QString key() const override { return QStringLiteral("tarnwick-symbol"); }
    // Only the table lookup decides nullness; a name whose theme icon is missing still counts as
    // non-null.
    bool isNull() override { return freedesktopIconName(symbol_).isEmpty(); }

private:
    QString symbol_;
    QColor tint_;
    int size_;
};

// These dynamic properties keep what setSymbolPixmap asked for on the label, so
// refreshSymbolPixmap can draw it again later.
const char* const symbolProperty = "tarnwickSymbol";
const char* const tintProperty = "tarnwickSymbolTint";
const char* const sizeProperty = "tarnwickSymbolSize";

}  // namespace

// A linear scan of the table, comparing as Latin-1; the first entry with the name wins.
QString freedesktopIconName(QStringView symbol) {
    for (const SymbolName& entry : symbolNames) {
        if (symbol == QLatin1StringView(entry.symbol.data(), qsizetype(entry.symbol.size()))) {
            return QString::fromLatin1(entry.freedesktop.data(), qsizetype(entry.freedesktop.size()));
        }
    }
    return {};
}

// The key holds every input: the symbol, the tint as eight hex digits of ARGB (opaque white is
// ffffffff), the size and the ratio, so each combination is cached apart.
QPixmap symbolPixmap(QStringView symbol, const QColor& tint, int size, qreal devicePixelRatio) {
    const QString key = QStringLiteral("tarnwick-symbol:%1:%2:%3:%4")
                            .arg(symbol)
                            .arg(tint.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    const QString name = freedesktopIconName(symbol);
    // Failures return before the cache insert, so an unknown symbol or missing icon is looked up
    // again on each call.
    if (name.isEmpty()) return {};
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) return {};

    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    if (pixmap.isNull()) return {};
    // A theme may offer only smaller bitmaps; the views' layouts rely on the exact size.
    const QSize device = QSize(size, size) * devicePixelRatio;
    // A theme may return a different size; e.g. a 16 x 16 bitmap for a 32 x 32 device request is
    // scaled up, aspect kept, and centred on a transparent 32 x 32 canvas.
    if (pixmap.size() != device) {
        QPixmap exact(device);
        exact.fill(Qt::transparent);
        QPainter painter(&exact);
        const QPixmap scaled = pixmap.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap((device.width() - scaled.width()) / 2, (device.height() - scaled.height()) / 2,
                           scaled);
        painter.end();
        pixmap = exact;
    }
    // The ratio is set before tinting so the fill rectangle below can use logical pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    {
        QPainter painter(&pixmap);
        // SourceIn keeps each pixel's alpha from the icon and takes the colour from the tint, so
        // the result is the icon's shape in the tint with the two alphas multiplied.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size, size)), tint);
    }
    // The tinted result is cached, so a hit skips theme lookup, scaling and tinting.
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon symbolIcon(QStringView symbol, const QColor& tint, int size) {
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(symbol.toString(), tint, size));
}

void setSymbolPixmap(QLabel* label, QStringView symbol, const QColor& tint, int size) {
    // The properties are set before the refresh, because refreshSymbolPixmap reads everything back
    // from them.
    label->setProperty(symbolProperty, symbol.toString());
    label->setProperty(tintProperty, tint);
    label->setProperty(sizeProperty, size);
    refreshSymbolPixmap(label);
}

void refreshSymbolPixmap(QLabel* label) {
    const QVariant symbol = label->property(symbolProperty);
    // A label never given a symbol by setSymbolPixmap has no such property and is left as it is.
    if (!symbol.isValid()) return;
    // The stored tint is adapted to the scheme in use on each refresh, and the label's own pixel
    // ratio picks the resolution.
    label->setPixmap(symbolPixmap(symbol.toString(), Palette::adapted(label->property(tintProperty).value<QColor>()),
                                  label->property(sizeProperty).toInt(), label->devicePixelRatioF()));
}

void installIconTheme() {
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         {QDir::homePath() + QStringLiteral("/.local/share/icons"), QStringLiteral("/usr/local/share/icons"),
          QStringLiteral("/usr/share/icons")}) {
        // Only folders not already listed are appended, so the existing paths keep precedence.
        if (!paths.contains(folder)) paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    // No theme or bare hicolor makes Adwaita the theme; any other named theme keeps its place with
    // Adwaita as fallback; Adwaita itself is left as it is.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(adwaita);
    } else if (QIcon::themeName() != adwaita) {
        QIcon::setFallbackThemeName(adwaita);
    }
}

}  // namespace tarnwick
